#pragma once

#include "core/messages/banner_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <deque>

namespace tavrine {

class Clock;
class FolderPicker;

// Where one window shows its banners and its modal dialog. The screens hand it to the
// banner and dialog functions (popup_dialogs.h) as the screen the message appears on; the
// QML shell draws what it holds and reports the user's answer back. It holds no layout:
// only what is shown and what is answered, so every message can be checked without a window.
class PopupHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(tavrine::BannerModel* banners READ banners CONSTANT)
    Q_PROPERTY(QString dialogKind READ dialogKind NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogContent READ dialogContent NOTIFY dialogChanged)
    Q_PROPERTY(QString firstOption READ firstOption NOTIFY dialogChanged)
    Q_PROPERTY(QString secondOption READ secondOption NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogHint READ dialogHint NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogChanged)
    Q_PROPERTY(QStringList dialogItems READ dialogItems NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogText READ dialogText WRITE setDialogText NOTIFY dialogTextChanged)

public:
    // The kinds of modal dialog, as the QML shell names them.
    static constexpr const char* kTwoOptions = "twoOptions";
    static constexpr const char* kText = "text";
    static constexpr const char* kFolder = "folder";
    static constexpr const char* kList = "list";

    // What a dialog shows. `text` is the text field's initial text.
    struct Request {
        QString kind;
        QString title;
        QString content;
        QString firstOption;
        QString secondOption;
        QString text;
        QString hint;
        QString error;
        QStringList items;
    };

    // `folderPicker` may be null: the folder dialog's "..." then changes nothing.
    PopupHost(Clock& clock, FolderPicker* folderPicker, QObject* parent = nullptr);
    ~PopupHost() override;

    BannerModel* banners() const { return m_banners; }

    // Shows the dialog (after the dialogs asked before it have been answered, in the order
    // they were asked) and completes with the value it is answered with; with an invalid
    // value when the host goes first. The text field's last text stays readable in dialogText().
    QCoro::Task<QVariant> ask(Request request);
    // As ask(), with the text field's text as it was when this dialog was answered.
    struct Answer {
        QVariant value;
        QString text;
    };
    QCoro::Task<Answer> askForText(Request request);

    QString dialogKind() const { return m_request.kind; }
    QString dialogTitle() const { return m_request.title; }
    QString dialogContent() const { return m_request.content; }
    QString firstOption() const { return m_request.firstOption; }
    QString secondOption() const { return m_request.secondOption; }
    QString dialogHint() const { return m_request.hint; }
    QString dialogError() const { return m_request.error; }
    QStringList dialogItems() const { return m_request.items; }
    QString dialogText() const { return m_text; }
    void setDialogText(const QString& text);
    bool isDialogOpen() const { return !m_request.kind.isEmpty(); }

    // The user's answer: closes the open dialog with `result`. Ignored when none is open.
    Q_INVOKABLE void answer(const QVariant& result);
    // The "..." button of the folder dialog: a chosen folder replaces the field's text;
    // cancelling the picker keeps it.
    Q_INVOKABLE void pickFolder();

Q_SIGNALS:
    void dialogChanged();
    void dialogTextChanged();
    void answered(QVariant result);

private:
    class Turn;
    QCoro::Task<> pickFolder_();
    // Shows the dialog of the first turn that waits, or none.
    void showFirstTurn();
    void forget(Turn* turn);

    BannerModel* m_banners;
    // The dialogs asked for and not answered yet, the one shown first. Each turn is answered
    // here, once: a flow that resumes later finds its own answer, whatever was asked and
    // answered in between.
    std::deque<Turn*> m_turns;
    FolderPicker* m_folderPicker;
    Request m_request;
    QString m_text;
};

} // namespace tavrine
