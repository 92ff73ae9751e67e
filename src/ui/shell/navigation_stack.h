#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class InputLease;
class InputRouter;

// The application's screens, one above the other. A screen is pushed and its caller awaits
// the result it pops with, so every dialog-like screen reads as one sequential step. The
// QML StackView follows this stack: it pushes a page on pushRequested and pops it on
// popRequested; the pages pop themselves through pop().
class NavigationStack : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(NavigationStack)
    QML_UNCREATABLE("the program's one navigation stack")
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    explicit NavigationStack(QObject* parent = nullptr);
    ~NavigationStack() override;

    // Each pushed screen holds the keys while it is on top, so that the screens below it
    // (the home list) do not hear them; a screen that takes commands leases above that.
    void setInputRouter(InputRouter* router) { m_input = router; }

    // Shows `page` (a QML file of the module, "SettingsPage.qml") with `properties` above
    // the current screen and completes, from the event loop, with the value it pops with.
    // A caller still waiting when the stack goes resumes with no result, as if its screen
    // had been closed.
    QCoro::Task<QVariant> push(QString page, QVariantMap properties = {});
    // Closes the top screen (never the root) and hands `result` to the one who pushed it.
    Q_INVOKABLE void pop(const QVariant& result = {});
    // Pages above the root, plus one for the root.
    int depth() const { return int(m_pages.size()) + 1; }
    QString top() const { return m_pages.empty() ? QString() : m_pages.back().page; }

    // What leaving `page` must not lose (the settings screen saves its profile). A page's back
    // action runs it on its own; leaveAll runs it for the pages still open when the window goes.
    void setLeaveStep(const QString& page, std::function<void()> step);
    // Runs the leave step of every page on the stack, top first. The pages stay where they
    // are: the window is about to go with them.
    void leaveAll();

Q_SIGNALS:
    void pushRequested(const QString& page, const QVariantMap& properties);
    void popRequested();
    void depthChanged();
    // The screen pushed as number `serial` closed with `result`.
    void popped(int serial, QVariant result);

private:
    struct Entry {
        int serial = 0;
        QString page;
        std::unique_ptr<InputLease> keys;
    };
    // The caller of push waiting for the screen `serial` to close, and the value it closed with.
    struct Waiter {
        std::coroutine_handle<> caller;
        QVariant result;
        bool popped = false;
    };
    class PopAwaiter;
    // Resumes the caller waiting for `serial`, if it still waits.
    void resumeWaiter(int serial);

    std::vector<Entry> m_pages;
    std::map<int, Waiter> m_waiters;
    std::map<QString, std::function<void()>> m_leaveSteps;
    int m_nextSerial = 1;
    InputRouter* m_input = nullptr;
    bool m_closing = false;
};

} // namespace tavrine
