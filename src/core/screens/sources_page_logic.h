#pragma once

#include "core/messages/popup_dialogs.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <functional>

namespace tavrine {

class GlobalDataManager;
class PopupHost;
struct Source;

// The logic of the sources screen (SourcesPage.qml): the content sources, which of them the
// profile being edited uses (the settings cache's "source"), and adding, re-targeting and
// deleting sources. It works on the settings cache of the screen that opened it (the
// settings screen), which applies the chosen source to the profile when it closes.
class SourcePageManager : public QObject {
    Q_OBJECT
    // One map per source, sorted by name: "id", "name", "folder", "active".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString profileName READ getCurrentProfile NOTIFY rowsChanged)
public:
    explicit SourcePageManager(GlobalDataManager& globals, QObject* parent = nullptr);

    // Where the screen's dialogs and banners appear.
    void setPopups(PopupHost* popups) { m_popups = popups; }
    // Opens the sync screen and completes when it closes: a source added or re-targeted is
    // synced when the user says so.
    void setSyncOpener(std::function<QCoro::Task<>()> open) { m_openSync = std::move(open); }

    QList<Source> getAllSources() const;
    QString getCurrentProfile() const;
    bool isActiveSource(const QString& name) const;
    // Makes the named source the profile's source, or none when it already is.
    Q_INVOKABLE void toggleSource(const QString& name);
    // Creates a source named `name` on `folder` (one trailing "/" removed); the first source
    // becomes the profile's. "" on success, otherwise why nothing was created.
    QString createSource(const QString& name, QString folder);
    // "" on success, otherwise why the folder was not changed.
    QString changeTarget(qint64 id, const QString& folder);
    // "" on success, otherwise why the source (or a profile that named it) was not saved.
    QString deleteSource(const QString& name);
    void updateSources();
    // 0 for a valid folder path, -1 otherwise.
    static int validateDirectory(const QString& text);
    // Whether `name` may name a source (the characters and the end), before the uniqueness test.
    static bool validSourceName(const QString& name);

    QVariantList rows() const;

    // The screen opens: the list is read anew and the dialogs start empty.
    Q_INVOKABLE void open();
    // The screen's actions; each runs its dialogs and shows the outcome.
    Q_INVOKABLE void addSource();
    Q_INVOKABLE void editSource(const QString& name);
    Q_INVOKABLE void removeSource(const QString& name);

    QCoro::Task<> addSourceSteps();
    QCoro::Task<> editSourceSteps(QString name);
    QCoro::Task<> removeSourceSteps(QString name);
    // "Sync now?" after the source `name` was added or re-targeted; "Sync" opens the sync screen.
    QCoro::Task<> offerSync(QString name);

Q_SIGNALS:
    void rowsChanged();

private:
    qint64 cacheSource() const;
    void showAlert(const QString& text);

    GlobalDataManager& m_globals;
    PopupHost* m_popups = nullptr;
    std::function<QCoro::Task<>()> m_openSync;
    TextFieldState m_field;
};

// Whether `folder` names a folder that exists and can be listed.
bool isReadableFolder(const QString& folder);

} // namespace tavrine
