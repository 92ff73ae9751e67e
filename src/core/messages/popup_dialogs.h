#pragma once

// The banners and simple modal questions that every screen uses. Each function takes the
// PopupHost of the screen it appears on; dialogs complete with their answer.

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tavrine {

class PopupHost;

// The text a dialog's text field holds: set to the initial text when the dialog opens, read
// by the caller after the dialog closes.
struct TextFieldState {
    QString text;
};

// Grey shade 800: the background of information banners and of unknown alert colours.
inline constexpr unsigned kBannerGrey = 0xFF424242u;

void showSnackInform(const QString& text, PopupHost& screen);
void showSnackInformTop(const QString& text, PopupHost& screen);
// "Sync successful".
void showSnackConfirm(PopupHost& screen);
void showSnackAlert(const QString& text, PopupHost& screen);
// "File cannot be read as a profile!".
void showTopSnackAlert(PopupHost& screen);
// The host's song and state changes: green, at the top edge below `topOffset`.
void showCantabileAlert(const QString& text, PopupHost& screen, double topOffset, double textSize);

// Two text buttons: 1 for the first option, 2 for the second, -1 when closed another way.
QCoro::Task<int> getTwoOptionsDialog(QString title, QString content, QString firstOption, QString secondOption,
                                     PopupHost& screen);
// A one-line text field: "OK" (also Enter) or "Cancel"; the text is left in `field`.
QCoro::Task<QString> getStringDialog(QString title, QString initialText, QString hint, TextFieldState& field,
                                     PopupHost& screen, QString errorMessage = {});
// As getStringDialog with the hint "Enter valid path" and a "..." button that opens the
// platform's folder picker.
QCoro::Task<QString> getDirectoryDialog(QString title, QString initialPath, TextFieldState& field,
                                        PopupHost& screen, QString errorMessage = {});
// "Select file from Dropbox": the index of the chosen text, -1 when closed without a choice.
QCoro::Task<int> showListDialog(QStringList items, PopupHost& screen);

} // namespace tavrine
