#pragma once

#include <QStackedWidget>
#include <QVariant>
#include <QCoroTask>

namespace tavrine {

// The application's screens, one above the other. A screen is pushed and its caller awaits
// the result it pops with, so every dialog-like screen reads as one sequential step.
class NavigationStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit NavigationStack(QWidget* parent = nullptr);

    // Shows `screen` (taking ownership) as the first screen; it is never popped.
    void setRoot(QWidget* screen);
    // Shows `screen` above the current one and completes with the value it pops with.
    QCoro::Task<QVariant> push(QWidget* screen);
    // Closes the top screen (never the root) and hands `result` to the one who pushed it.
    void pop(const QVariant& result = {});
    QWidget* top() const;
    int depth() const { return count(); }

Q_SIGNALS:
    void popped(QWidget* screen, QVariant result);
};

} // namespace tavrine
