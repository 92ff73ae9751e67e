/*
 * Builds the banners and modal questions that screens show through a PopupHost. The snack
 * functions fill a Banner and hand it to the host's BannerModel without waiting for anything. The
 * dialog functions fill a Request, tagged with the kind the QML shell draws, and suspend until the
 * host has an answer; a value outside the expected ones becomes a fallback, -1 or "Cancel". Text
 * and folder dialogs share textDialog, which carries the field's text in and out.
 */
#include "core/messages/popup_dialogs.h"

#include "core/messages/banner_model.h"
#include "core/messages/popup_host.h"

#include <QPointer>


namespace tavrine {

namespace {

// Material 500 green and red.
constexpr unsigned kGreen = 0xFF4CAF50u;
constexpr unsigned kRed = 0xFFF44336u;

// The floating banner at the bottom edge that most messages use.
Banner floating(const QString& text, unsigned background, BannerIcon icon, int durationMs)
{
    Banner b;
    b.text = text;
    b.background = QColor::fromRgba(background);
    b.icon = icon;
    b.edge = BannerEdge::bottom;
    b.sideMargin = 20;
    b.edgeMargin = 10;
    b.innerMargin = 10;
    b.radius = 10;
    b.durationMs = durationMs;
    return b;
}

// Margins and corner radius keep Banner's own defaults here; callers adjust the returned value
// before showing it.
Banner top(const QString& text, unsigned background, BannerIcon icon, int durationMs)
{
    Banner b;
    b.text = text;
    b.background = QColor::fromRgba(background);
    b.icon = icon;
    b.edge = BannerEdge::top;
    b.durationMs = durationMs;
    b.slideInMs = 400;
    return b;
}

// `field` is held by reference across the wait, so it must not go before the host does.
QCoro::Task<QString> textDialog(PopupHost::Request request, TextFieldState& field, PopupHost& screen)
{
    // This must come before the move below, which may leave request.text empty.
    field.text = request.text;
    // The field belongs to the screen's logic, which lives as long as the screen does.
    QPointer<PopupHost> host(&screen);
    // The answer brings its own copy of the text, because a later dialog may already have replaced
    // the host's dialogText() when this flow resumes.
    const PopupHost::Answer answer = co_await screen.askForText(std::move(request));
    if (host)
        field.text = answer.text;
    // An invalid answer converts to an empty string and so counts as "Cancel". The field has taken
    // the typed text by then, whichever button was used.
    const QString result = answer.value.toString();
    co_return result == QLatin1String("OK") ? result : QStringLiteral("Cancel");
}

} // namespace

void showSnackInform(const QString& text, PopupHost& screen)
{
    screen.banners()->show(floating(text, kBannerGrey, BannerIcon::information, 2000));
}

void showSnackInformTop(const QString& text, PopupHost& screen)
{
    screen.banners()->show(top(text, kBannerGrey, BannerIcon::none, 2000));
}

void showSnackConfirm(PopupHost& screen)
{
    screen.banners()->show(floating(QStringLiteral("Sync successful"), kGreen, BannerIcon::check, 3000));
}

void showSnackAlert(const QString& text, PopupHost& screen)
{
    screen.banners()->show(floating(text, kRed, BannerIcon::warning, 3000));
}

void showTopSnackAlert(PopupHost& screen)
{
    Banner b = top(QStringLiteral("File cannot be read as a profile!"), kRed, BannerIcon::warning, 3000);
    // Replaces the 400 ms slide that top() sets.
    b.slideInMs = 0;
    screen.banners()->show(b);
}

void showCantabileAlert(const QString& text, PopupHost& screen, double topOffset, double textSize)
{
    Banner b = top(text, kGreen, BannerIcon::musicNote, 1500);
    // The offset adds to a fixed gap of 8, so a topOffset of 50 puts the banner 58 from the edge.
    b.edgeMargin = 8 + topOffset;
    b.textSize = textSize;
    b.bold = true;
    b.centered = true;
    screen.banners()->show(b);
}

QCoro::Task<int> getTwoOptionsDialog(QString title, QString content, QString firstOption, QString secondOption,
                                     PopupHost& screen)
{
    PopupHost::Request request;
    request.kind = QString::fromLatin1(PopupHost::kTwoOptions);
    request.title = std::move(title);
    request.content = std::move(content);
    request.firstOption = std::move(firstOption);
    request.secondOption = std::move(secondOption);
    const QVariant answer = co_await screen.ask(std::move(request));
    bool ok = false;
    // An invalid answer leaves `ok` false and gives -1, as does a number such as 3.
    const int choice = answer.toInt(&ok);
    co_return ok && (choice == 1 || choice == 2) ? choice : -1;
}

QCoro::Task<QString> getStringDialog(QString title, QString initialText, QString hint, TextFieldState& field,
                                     PopupHost& screen, QString errorMessage)
{
    PopupHost::Request request;
    request.kind = QString::fromLatin1(PopupHost::kText);
    request.title = std::move(title);
    request.text = std::move(initialText);
    request.hint = std::move(hint);
    request.error = std::move(errorMessage);
    co_return co_await textDialog(std::move(request), field, screen);
}

QCoro::Task<QString> getDirectoryDialog(QString title, QString initialPath, TextFieldState& field, PopupHost& screen,
                                        QString errorMessage)
{
    PopupHost::Request request;
    request.kind = QString::fromLatin1(PopupHost::kFolder);
    request.title = std::move(title);
    request.text = std::move(initialPath);
    request.hint = QStringLiteral("Enter valid path");
    request.error = std::move(errorMessage);
    co_return co_await textDialog(std::move(request), field, screen);
}

QCoro::Task<int> showListDialog(QStringList items, PopupHost& screen)
{
    PopupHost::Request request;
    request.kind = QString::fromLatin1(PopupHost::kList);
    request.title = QStringLiteral("Select file from Dropbox");
    // Copied rather than moved, since the size is needed after the wait to check the index.
    request.items = items;
    const QVariant answer = co_await screen.ask(std::move(request));
    bool ok = false;
    const int index = answer.toInt(&ok);
    // With three items 0 to 2 pass and 3 gives -1; an empty list can only give -1.
    co_return ok && index >= 0 && index < items.size() ? index : -1;
}

} // namespace tavrine
