#pragma once

#include "core/messages/popup_dialogs.h"
#include "core/screens/name_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace tavrine {

class GlobalDataManager;
class HomePageManager;
class LinkConnections;
class PopupHost;
class SetlistEditorManager;

// The home screen's part in the setlists the user makes in Tavrine: their names in the drawer,
// "New Setlist" with its name dialog, showing one on the home screen (where it plays like any
// other setlist), and the title bar's "Edit Setlist", "Delete Setlist" and "Copy to Song Files"
// while one is shown. They live in the home data directory, apart from the content folders;
// only "Copy to Song Files" writes into a content folder.
class UserSetlistsManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(tavrine::NameListModel* names READ names CONSTANT)
    Q_PROPERTY(QString shownName READ shownName NOTIFY shownChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    // Opens the editor screen and completes when it has closed.
    using EditorOpener = std::function<QCoro::Task<>()>;

    UserSetlistsManager(GlobalDataManager& globals, HomePageManager& home, LinkConnections& links,
                        SetlistEditorManager& editor, QObject* parent = nullptr);

    void setPopups(PopupHost* popups) { m_popups = popups; }
    void setEditorOpener(EditorOpener opener) { m_openEditor = std::move(opener); }

    NameListModel* names() { return &m_names; }
    // The user's setlist on the home screen now; "" when the home screen shows another list.
    QString shownName() const { return m_shownName; }
    bool shown() const { return !m_shownName.isEmpty(); }

    // Reads the names from the folder again.
    Q_INVOKABLE void refresh();
    // The drawer's entries.
    Q_INVOKABLE void newSetlist();
    Q_INVOKABLE void showAt(int index);
    // Shows the setlist `name` on the home screen, its songs looked up in the library now.
    void show(const QString& name);
    // The title bar's actions on the shown setlist.
    Q_INVOKABLE void editShown();
    Q_INVOKABLE void deleteShown();
    Q_INVOKABLE void copyShownToSongFiles();

    // The steps behind the actions, awaitable for tests.
    QCoro::Task<> newSetlistSteps();
    QCoro::Task<> editSteps(QString name);
    QCoro::Task<> deleteSteps(QString name);
    QCoro::Task<> copySteps(QString name);

Q_SIGNALS:
    void shownChanged();

private:
    // Asks for a new setlist's name until it passes the rules; "" when cancelled.
    QCoro::Task<QString> askNewName();
    // Opens the editor on `name` with the links' events held back, then shows the setlist
    // when it has been saved.
    QCoro::Task<> runEditor(QString name, bool isNew);
    void currentListChanged();
    void setShownName(const QString& name);
    void showAlert(const QString& text);

    GlobalDataManager& m_globals;
    HomePageManager& m_home;
    LinkConnections& m_links;
    SetlistEditorManager& m_editor;
    PopupHost* m_popups = nullptr;
    EditorOpener m_openEditor;
    NameListModel m_names;
    TextFieldState m_field;
    QString m_shownName;
    // The name being shown while it becomes the current list.
    QString m_showing;
};

} // namespace tavrine
