/*
 * Empty structs and one namespace carry registration macros; none has data or functions of its
 * own. When the program is built, moc records the macros, and Qt's QML type registration turns
 * each record into a QML type backed by the C++ class named in QML_FOREIGN. The class headers stay
 * free of these macros that way, unlike ScreenBridge, which registers itself. The classes are
 * included in full because registration needs their meta-objects, and a forward declaration has
 * none. Screens see the QML_NAMED_ELEMENT name, so changing one breaks the QML that uses it, while
 * the struct names are free to change.
 */
#pragma once

// The logic objects that the screens bind to, declared to QML under their own names in the
// Tavrine module: the screens name them as property types, and qmllint checks each binding
// against their properties before the program runs. QML never creates one; the program makes
// them and hands them to the screens.
#include "core/control/actions.h"
#include "core/messages/banner_model.h"
#include "core/messages/popup_host.h"
#include "core/perform/song_page_logic.h"
#include "core/screens/about_page_logic.h"
#include "core/screens/diagnostics_page_controls.h"
#include "core/screens/home_list_model.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/link_connections.h"
#include "core/screens/profiles_page_logic.h"
#include "core/screens/name_list_model.h"
#include "core/screens/search_page_logic.h"
#include "core/screens/setlist_entry_model.h"
#include "core/screens/setlist_editor_logic.h"
#include "core/screens/settings_page_logic.h"
#include "core/screens/song_page_controls.h"
#include "core/screens/sources_page_logic.h"
#include "core/screens/sync_page_logic.h"
#include "core/screens/user_setlists_logic.h"
#include "core/state/current_list_model.h"
#include "core/state/theme_provider.h"

#include <QtQml/qqmlregistration.h>

namespace tavrine {

// One declaration per type: moc reads them as written.
struct ThemeProviderQmlType {
    // Q_GADGET makes moc process the struct; without it the macros below would be recorded nowhere
    // and QML would not know the type. The text in QML_UNCREATABLE is the error a screen gets when
    // it tries to instantiate the type; naming it as a property type still works.
    Q_GADGET
    QML_FOREIGN(tavrine::ThemeProvider)
    QML_NAMED_ELEMENT(ThemeProvider)
    QML_UNCREATABLE("made by the program")
};

// The same class takes the snack messages and the two-option dialog that ScreenBridge posts, so
// screens and C++ logic meet in it.
struct PopupHostQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::PopupHost)
    QML_NAMED_ELEMENT(PopupHost)
    QML_UNCREATABLE("made by the program")
};

struct CurrentListModelQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::CurrentListModel)
    QML_NAMED_ELEMENT(CurrentListModel)
    QML_UNCREATABLE("made by the program")
};

struct HomePageManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::HomePageManager)
    QML_NAMED_ELEMENT(HomePageManager)
    QML_UNCREATABLE("made by the program")
};

struct LinkConnectionsQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::LinkConnections)
    QML_NAMED_ELEMENT(LinkConnections)
    QML_UNCREATABLE("made by the program")
};

struct SongPageControlsQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SongPageControls)
    QML_NAMED_ELEMENT(SongPageControls)
    QML_UNCREATABLE("made by the program")
};

// ScreenBridge::openSongPage sets the queue on an object of this class before it pushes the page.
// SongView takes its engine as a plain QObject pointer, so that property does not depend on this
// declaration, but a screen property typed SongPageManager does.
struct SongPageManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SongPageManager)
    QML_NAMED_ELEMENT(SongPageManager)
    QML_UNCREATABLE("made by the program")
};

struct SettingsPageManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SettingsPageManager)
    QML_NAMED_ELEMENT(SettingsPageManager)
    QML_UNCREATABLE("made by the program")
};

struct DiagnosticsPageControlsQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::DiagnosticsPageControls)
    QML_NAMED_ELEMENT(DiagnosticsPageControls)
    QML_UNCREATABLE("made by the program")
};

// ScreenBridge::openSyncPage calls open() on the object before the screen that binds to it is
// pushed.
struct SyncPageManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SyncPageManager)
    QML_NAMED_ELEMENT(SyncPageManager)
    QML_UNCREATABLE("made by the program")
};

struct SourcePageManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SourcePageManager)
    QML_NAMED_ELEMENT(SourcePageManager)
    QML_UNCREATABLE("made by the program")
};

struct ProfilePageManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::ProfilePageManager)
    QML_NAMED_ELEMENT(ProfilePageManager)
    QML_UNCREATABLE("made by the program")
};

struct SearchPageManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SearchPageManager)
    QML_NAMED_ELEMENT(SearchPageManager)
    QML_UNCREATABLE("made by the program")
};

struct AboutPageManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::AboutPageManager)
    QML_NAMED_ELEMENT(AboutPageManager)
    QML_UNCREATABLE("made by the program")
};

struct UserSetlistsManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::UserSetlistsManager)
    QML_NAMED_ELEMENT(UserSetlistsManager)
    QML_UNCREATABLE("made by the program")
};

struct SetlistEditorManagerQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SetlistEditorManager)
    QML_NAMED_ELEMENT(SetlistEditorManager)
    QML_UNCREATABLE("made by the program")
};

struct BannerModelQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::BannerModel)
    QML_NAMED_ELEMENT(BannerModel)
    QML_UNCREATABLE("made by the program")
};

struct HomeListModelQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::HomeListModel)
    QML_NAMED_ELEMENT(HomeListModel)
    QML_UNCREATABLE("made by the program")
};

struct NameListModelQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::NameListModel)
    QML_NAMED_ELEMENT(NameListModel)
    QML_UNCREATABLE("made by the program")
};

// None of the includes above is named after this class, so its definition comes in through a
// header with another name; check for that before removing an include that seems unused.
struct SettingsEntryModelQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SettingsEntryModel)
    QML_NAMED_ELEMENT(SettingsEntryModel)
    QML_UNCREATABLE("made by the program")
};

struct SetlistEntryModelQmlType {
    Q_GADGET
    QML_FOREIGN(tavrine::SetlistEntryModel)
    QML_NAMED_ELEMENT(SetlistEntryModel)
    QML_UNCREATABLE("made by the program")
};

// The song page's action names (`StageAction.Next`): an enumeration only, nothing to create.
namespace StageActionQmlType {
// A namespace cannot be a gadget, so Q_NAMESPACE gives moc its entry point here and
// QML_FOREIGN_NAMESPACE takes the place of QML_FOREIGN. QML_UNCREATABLE is left out since a
// namespace has no instances.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(tavrine::StageAction)
QML_NAMED_ELEMENT(StageAction)
} // namespace StageActionQmlType

} // namespace tavrine
