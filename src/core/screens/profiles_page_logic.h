#pragma once

#include "core/messages/popup_dialogs.h"
#include "core/profile/settings.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <optional>

namespace tavrine {

class GlobalDataManager;
class PopupHost;

// The logic of the profiles screen (ProfilesPage.qml): the profile names with the active one,
// switching, creating (from defaults, from the clipboard, from a shared profile file of a
// content source), renaming, deleting and copying profiles to the clipboard. It is opened from
// the settings screen, whose settings cache may hold unsaved edits of the active profile.
class ProfilePageManager : public QObject {
    Q_OBJECT
    // One map per profile, in the order of the name list: "name", "active".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
public:
    // What the name rule says of a new name.
    enum class NameCheck { valid, badCharacters, exists };

    explicit ProfilePageManager(GlobalDataManager& globals, QObject* parent = nullptr);

    // Where the screen's dialogs and banners appear.
    void setPopups(PopupHost* popups) { m_popups = popups; }

    QStringList getAllProfiles() const;
    bool isActiveProfile(const QString& name) const;
    // Makes `name` the active profile, keeping the settings screen's edits of the one that was
    // active. "" on success, otherwise what could not be saved or loaded.
    QString loadProfile(const QString& name);
    void updateProfiles();
    // "" on success; "Can't delete the last profile", "Can't delete active profile", or why
    // the file could not be deleted.
    QString deleteProfile(const QString& name);
    // Each "" on success, otherwise why the profile file was not written.
    QString createProfile(const QString& name);
    QString createProfileFromProfile(const Settings& profile);
    QString renameProfile(const QString& oldName, const QString& newName);
    bool validateRename(const QString& oldName, const QString& newName) const;
    // The name rule, applied to the text without white space at both ends.
    NameCheck checkNewName(const QString& name) const;
    // Whether the clipboard now holds the profile: not when the name is unknown, the file
    // cannot be read or there is no clipboard.
    bool copyProfileToClipboard(const QString& name);
    std::optional<Settings> getProfileFromClipboard() const;
    std::optional<Settings> getProfileFromString(const QString& text) const;
    void clearClipboard();
    // The file's text (malformed UTF-8 replaced), "" when it does not exist or cannot be read.
    static QString readFile(const QString& path);

    QVariantList rows() const;

    // The screen opens: the names are read anew.
    Q_INVOKABLE void open();
    // The screen's actions; each runs its dialogs and shows the outcome.
    Q_INVOKABLE void select(const QString& name);
    Q_INVOKABLE void copy(const QString& name);
    Q_INVOKABLE void newProfile();
    Q_INVOKABLE void addFromDropbox();
    Q_INVOKABLE void rename(const QString& name);
    Q_INVOKABLE void remove(const QString& name);

    QCoro::Task<> newProfileSteps();
    QCoro::Task<> addFromDropboxSteps();
    QCoro::Task<> renameSteps(QString name);
    QCoro::Task<> removeSteps(QString name);

Q_SIGNALS:
    void rowsChanged();

private:
    // Asks for a new profile's name until it passes the rule; empty when cancelled.
    QCoro::Task<QString> askNewName(QString initialText);
    void showAlert(const QString& text);
    QString sourceNameOf(const Settings& profile) const;

    GlobalDataManager& m_globals;
    PopupHost* m_popups = nullptr;
    TextFieldState m_field;
};

} // namespace tavrine
