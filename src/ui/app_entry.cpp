/*
 * Assembles the program around the host's window and connects its parts. start() builds the
 * service registry first, then the objects that refer to its services, then the callbacks between
 * them, and loads the QML shell last, because the shell receives this object and reads the
 * finished parts from it. The accessors fetch their service from the registry, so they need
 * start() to have run. A close request from the window manager passes through the open screens
 * before the home screen's logic ends the session.
 */
#include "ui/app_entry.h"

#include "core/app/live_reload.h"
#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/control/input_router.h"
#include "core/links/midi_alert.h"
#include "core/links/midi_helper.h"
#include "core/messages/popup_dialogs.h"
#include "core/messages/popup_host.h"
#include "core/perform/song_page_logic.h"
#include "core/platform/platform_services.h"
#include "core/screens/diagnostics_page_controls.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/link_connections.h"
#include "core/screens/settings_page_logic.h"
#include "core/screens/about_page_logic.h"
#include "core/screens/search_page_logic.h"
#include "core/screens/setlist_editor_logic.h"
#include "core/screens/user_setlists_logic.h"
#include "core/screens/song_page_controls.h"
#include "core/screens/profiles_page_logic.h"
#include "core/screens/sources_page_logic.h"
#include "core/screens/sync_page_logic.h"
#include "core/song/fonts.h"
#include "core/state/current_list_model.h"
#include "core/state/global_data_manager.h"
#include "core/state/theme_provider.h"
#include "core/util/logging.h"
#include "ui/dialogs/transpose_dialog.h"
#include "ui/items/song_view.h"
#include "ui/items/window_frame_ticker.h"
#include "ui/screens/screen_bridge.h"
#include "ui/shell/navigation_stack.h"
#include "ui/shell/software_style_mends.h"
#include "ui/shell/window_key_filter.h"

#include <QDir>
#include <QPointer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>

namespace tavrine {

namespace {
// The shell's main file in the compiled-in resources, below the same qrc:/qt/qml root that start()
// adds as an import path.
const char* const kShellUrl = "qrc:/qt/qml/Tavrine/ui/qml/Main.qml";
} // namespace

// Only stores its arguments; the work is left to start(). The platform registry and the window are
// held by reference and must outlive this object.
App::App(PlatformRegistry& platform, QQuickView& window, std::unique_ptr<Clock> clock)
    : m_platform(platform), m_window(window), m_clock(std::move(clock))
{
}

// The body runs while the members still exist. The services go next, with the other members, and
// the objects parented to this one go last, in QObject's destructor, so a child's destructor must
// not reach into a service.
App::~App()
{
    // The screens bind to this object: they go first.
    m_window.setSource(QUrl());
}

bool App::start()
{
    // The style is chosen once per process, before the first QML loads.
    if (QQuickStyle::name() != QLatin1String("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    // From here on a default-constructed QLocale formats in the US English way, such as 1.5 rather
    // than 1,5, whatever language the system uses.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Checks the families present before the application's own fonts are loaded below. The
    // desktop's point size is carried over to the new font; without Roboto the desktop's font
    // stays.
    if (QFontDatabase::hasFamily(QStringLiteral("Roboto"))) {
        QFont font(QStringLiteral("Roboto"));
        font.setPointSizeF(QGuiApplication::font().pointSizeF());
        QGuiApplication::setFont(font);
    }
    // Roboto Mono for tab sections: installed beside the program, or in the source tree
    // when run from a build folder.
    loadApplicationFonts(findFontDirectory(
        {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/tavrine/fonts")),
         QStringLiteral(TAVRINE_SOURCE_FONTS_DIR)}));

    // The move leaves m_clock null, so later code must take the clock from m_services->clock().
    m_services = m_clock ? std::make_unique<ServiceRegistry>(m_platform, std::move(m_clock))
                         : std::make_unique<ServiceRegistry>(m_platform);
    prepareStartup(*m_services);
    GlobalDataManager& globals = m_services->get<GlobalDataManager>();
    // Copied once, after prepareStartup(). The problemText property is CONSTANT, so a problem
    // found later does not reach the shell through it.
    m_problems = globals.startup().startupProblems;

    m_theme = std::make_unique<ThemeProvider>(globals);
    // Objects created with `this` as parent belong to the QObject tree and need no delete; the raw
    // member pointers only refer to them.
    m_popups = new PopupHost(m_services->clock(),
                             m_platform.get<FolderPicker>(QString::fromLatin1(platform_names::kFolderPicker)), this);
    m_navigation = new NavigationStack(this);
    InputRouter& input = m_services->get<InputRouter>();
    m_navigation->setInputRouter(&input);
    m_keys = new WindowKeyFilter(m_window, input, this);
    // The settings screen keeps its changes in the settings cache until it is left; a window
    // closed over it (or over a screen opened from it) saves them as its back action does.
    SettingsPageManager& settings = m_services->get<SettingsPageManager>();
    m_navigation->setLeaveStep(QStringLiteral("SettingsPage.qml"), [&settings] { settings.leave(); });
    m_currentList = new CurrentListModel(globals, this);
    m_transpose = new TransposeDialog(this);

    // The song engine advances once per frame the window shows.
    Clock& clock = m_services->clock();
    QQuickWindow* window = &m_window;
    // The factory hands its caller a new ticker on each call. It captures the window and the clock
    // rather than this object.
    m_services->get<SongPageManager>().setFrameTickerFactory(
        [window, &clock] { return std::make_unique<WindowFrameTicker>(*window, clock); });

    // Alert messages from the MIDI link appear on the screen in front.
    MidiAlert& alerts = m_services->get<MidiAlert>();
    m_services->get<MidiHelper>().midiAlertCallback = [this, &alerts](const MidiAlertMessage& message) {
        alerts.processMessage(message, *m_popups);
    };

    // The screens' logic shows its messages and opens screens through the shell.
    auto* windowManager = m_platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager));
    // Needs the popups and the navigation stack, so it comes after them. The one bridge then
    // serves the home, song and search logic, filling both of the search logic's roles.
    m_screens = new ScreenBridge(*m_popups, alerts, *m_navigation, m_services->get<SyncPageManager>(),
                                 m_services->get<SongPageManager>(), windowManager, this);
    m_services->get<HomePageManager>().setView(m_screens);
    m_services->get<SongPageControls>().setMessages(m_screens);
    m_services->get<SettingsPageManager>().setAlert([this](const QString& text) { showSnackAlert(text, *m_popups); });
    m_services->get<SourcePageManager>().setPopups(m_popups);
    m_services->get<ProfilePageManager>().setPopups(m_popups);
    m_services->get<SearchPageManager>().setView(m_screens, m_screens);
    // Created before the user setlists' logic, which takes the editor by reference.
    m_setlistEditor = new SetlistEditorManager(globals, this);
    m_setlistEditor->setPopups(m_popups);
    m_userSetlists = new UserSetlistsManager(globals, m_services->get<HomePageManager>(),
                                             m_services->get<LinkConnections>(), *m_setlistEditor, this);
    m_userSetlists->setPopups(m_popups);
    // Captures a copy of the navigation pointer, so the stored callback does not depend on this
    // function's locals.
    m_userSetlists->setEditorOpener([navigation = m_navigation]() -> QCoro::Task<> {
        co_await navigation->push(QStringLiteral("SetlistEditorPage.qml"));
    });
    m_services->get<SourcePageManager>().setSyncOpener([this] { return m_screens->openSyncPage(); });
    m_services->get<SyncPageManager>().setAlert([this](const QString& text) { showSnackAlert(text, *m_popups); });
    // Files edited beside the program come in without a Sync.
    m_liveReload = std::make_unique<LiveReload>(globals, m_services->get<SongPageManager>(),
                                                m_services->get<HomePageManager>(), m_services->clock());
    m_liveReload->setAlert([this](const QString& text) { showSnackAlert(text, *m_popups); });
    // Started after the alert is set, so that even its first message has somewhere to appear.
    m_liveReload->start();

    // The module's files are compiled in under qrc:/qt/qml.
    m_window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_styleMends = SoftwareStyleMends::forWindow(m_window);
    m_window.setTitle(QStringLiteral("Tavrine"));
    m_window.setResizeMode(QQuickView::SizeRootObjectToView);
    m_window.setColor(m_theme->colors().screenBackground);
    // Must precede setSource(): the root object gets `shell` while it is being created, so its
    // first bindings already find it. The shell's properties are CONSTANT and send no change
    // signal, so what they return has to exist by now.
    m_window.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(static_cast<QObject*>(this))}});
    m_window.setSource(QUrl(QString::fromLatin1(kShellUrl)));
    // A qrc: URL loads synchronously, so the outcome is known as soon as setSource() returns.
    const bool loaded = m_window.status() == QQuickView::Ready && m_window.rootObject();
    if (!loaded) {
        for (const QQmlError& error : m_window.errors())
            qCWarning(lcApp) << "Cannot load the QML shell:" << error.toString();
    }

    // A platform may offer no window manager; then closing is not held back and onCloseRequested()
    // is not connected.
    if (auto* manager = m_platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager))) {
        manager->setPreventClose(true);
        connect(manager, &WindowManager::closeRequested, this, &App::onCloseRequested);
    }
    return loaded;
}

// Reached through the closeRequested connection made at the end of start().
void App::onCloseRequested()
{
    // The screens above the home screen are left first, top first, so that nothing set on
    // them is lost; then the home screen stores the window's place, closes the links and lets
    // the window go.
    m_navigation->leaveAll();
    m_services->get<HomePageManager>().windowClosing();
}

// This accessor and those below look the service up on each call. The registry keeps ownership,
// and QML does not take over an object it reads through a property.
HomePageManager* App::homeObject() const { return &m_services->get<HomePageManager>(); }
LinkConnections* App::linksObject() const { return &m_services->get<LinkConnections>(); }
SongPageControls* App::songControlsObject() const { return &m_services->get<SongPageControls>(); }
SongPageManager* App::engineObject() const { return &m_services->get<SongPageManager>(); }
SettingsPageManager* App::settingsObject() const { return &m_services->get<SettingsPageManager>(); }
DiagnosticsPageControls* App::diagnosticsObject() const { return &m_services->get<DiagnosticsPageControls>(); }
SyncPageManager* App::syncObject() const { return &m_services->get<SyncPageManager>(); }
SourcePageManager* App::sourcesObject() const { return &m_services->get<SourcePageManager>(); }
ProfilePageManager* App::profilesObject() const { return &m_services->get<ProfilePageManager>(); }
SearchPageManager* App::searchObject() const { return &m_services->get<SearchPageManager>(); }
AboutPageManager* App::aboutObject() const { return &m_services->get<AboutPageManager>(); }

void App::askTranspose()
{
    // The lambda captures nothing and takes `self` as a parameter on purpose: parameters are
    // copied into the coroutine's frame, whereas captures would die with the temporary lambda
    // while the dialog is still open.
    startDetached([](App* self) -> QCoro::Task<> {
        QPointer<App> guard(self);
        SongPageManager& engine = self->m_services->get<SongPageManager>();
        const auto answer = co_await self->m_transpose->ask(engine.getAddTranspose(), engine.getCapoOverride());
        // This object may be destroyed while the dialog waits, and the engine with it, so the
        // guard is tested before the engine is used again. An empty answer ends here too, leaving
        // the overrides as they were.
        if (!guard || !answer)
            co_return;
        // The overrides are set first so that the reload finds the new values.
        engine.setOverrides(answer->first, answer->second);
        co_await engine.reloadSong();
    }(this));
}

} // namespace tavrine
