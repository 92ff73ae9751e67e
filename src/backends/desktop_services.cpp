/*
 * Implements the small desktop services (folder dialog, package info, documents folder, screen
 * size, SQLite version, URL opening) and hands them, with the larger backends, to the registry.
 * Each service is registered under a name from platform_names and owned through a unique_ptr.
 * Those that need the main window get a reference, and the two defined here keep it as a QPointer,
 * so they notice when the window is gone. The folder dialog is the one asynchronous part: QML
 * calls a relay object, whose signal resumes the waiting coroutine.
 */
#include "backends/desktop_services.h"

#include "backends/build_info.h"

#include "backends/clipboard_qt.h"
#include "backends/midi_system.h"
#include "backends/preferences_store_qsettings.h"
#include "backends/service_discovery_avahi.h"
#include "backends/wake_lock_dbus.h"
#include "backends/window_manager_quick.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QStandardPaths>

#include <sqlite3.h>

namespace tavrine {

namespace {

// Qt Quick Dialogs' folder dialog over the main window: the platform's own where the
// desktop offers one, Qt Quick's otherwise.
const char kFolderDialogQml[] = R"(
import QtQuick
import QtQuick.Dialogs
FolderDialog {
    required property QtObject relay
    onAccepted: relay.finish(selectedFolder.toString())
    onRejected: relay.finish("")
}
)";

// Turns the dialog's two outcomes into one signal that C++ can await: an accepted folder arrives
// as its URL, a rejection as an empty string.
class FolderDialogRelay final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void finish(const QString& folderUrl) { Q_EMIT done(folderUrl); }
Q_SIGNALS:
    void done(QString folderUrl);
};

class QuickFolderPicker final : public FolderPicker {
public:
    explicit QuickFolderPicker(QQuickView& window) : m_window(&window) {}
    // The strings are taken by value, so the coroutine frame holds its own copies whatever the
    // caller does with its originals.
    QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startFolder) override
    {
        if (!m_window || !m_window->engine())
            co_return std::nullopt;
        QQmlComponent component(m_window->engine());
        component.setData(QByteArray(kFolderDialogQml), QUrl());
        // Declared before the dialog and so destroyed after it: the QML handlers hold a pointer to
        // the relay for as long as the dialog lives.
        FolderDialogRelay relay;
        std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
            {{QStringLiteral("relay"), QVariant::fromValue(static_cast<QObject*>(&relay))},
             {QStringLiteral("title"), title},
             {QStringLiteral("currentFolder"), QUrl::fromLocalFile(startFolder)},
             {QStringLiteral("parentWindow"), QVariant::fromValue(static_cast<QWindow*>(m_window.data()))}}));
        // A null dialog means the QML did not load, for instance when the QtQuick.Dialogs module
        // is not installed. The caller gets the same nullopt as for a cancelled choice; the log
        // tells them apart.
        if (!dialog) {
            qWarning() << "Cannot open the folder dialog:" << component.errorString();
            co_return std::nullopt;
        }
        QMetaObject::invokeMethod(dialog.get(), "open");
        // Suspends until the relay emits. The component, relay and dialog live in the coroutine
        // frame and so outlast the wait.
        const QString url = co_await qCoro(&relay, &FolderDialogRelay::done);
        const QString folder = QUrl(url).toLocalFile();
        co_return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    }

private:
    QPointer<QQuickView> m_window;
};

class BuildPackageInfo final : public PackageInfo {
public:
    QString versionName() const override { return QString::fromLatin1(buildVersionName()); }
    // The qualified name reaches the free function; unqualified, it would find this member.
    QString buildNumber() const override { return QString::fromLatin1(tavrine::buildNumber()); }
};

class QtStandardDirectories final : public StandardDirectories {
public:
    QString documentsDirectory() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
};

class WindowScreenInfo final : public ScreenInfo {
public:
    explicit WindowScreenInfo(QQuickView& window) : m_window(&window) {}
    QSize viewSizeInDevicePixels() const override
    {
        if (!m_window)
            return {};
        // Qt gives the size in logical pixels: 800 x 600 at a ratio of 1.5 is 1200 x 900 device
        // pixels.
        return m_window->size() * m_window->devicePixelRatio();
    }
    double devicePixelRatio() const override { return m_window ? m_window->devicePixelRatio() : 1.0; }

private:
    QPointer<QQuickView> m_window;
};

class BundledSqlite final : public SqliteProvider {
public:
    QString libraryVersion() const override { return QString::fromLatin1(sqlite3_libversion()); }
};

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override
    {
        const QString scheme = url.scheme();
        return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                                 || scheme == QLatin1String("mailto") || scheme == QLatin1String("file"));
    }
    bool launch(const QUrl& url) override { return canLaunch(url) && QDesktopServices::openUrl(url); }
};

} // namespace

void registerPlatformServices(PlatformRegistry& registry, QQuickView& window)
{
    using namespace platform_names;
    const auto name = [](const char* text) { return QString::fromLatin1(text); };
    registry.registerService(name(kFolderPicker), std::make_unique<QuickFolderPicker>(window));
    registry.registerService(name(kMidiDevices), openMidiSystem());
    registry.registerService(name(kServiceDiscovery), std::make_unique<AvahiServiceDiscovery>());
    registry.registerService(name(kPackageInfo), std::make_unique<BuildPackageInfo>());
    registry.registerService(name(kPathProvider), std::make_unique<QtStandardDirectories>());
    registry.registerService(name(kScreenInfo), std::make_unique<WindowScreenInfo>(window));
    registry.registerService(name(kPreferences), std::make_unique<QSettingsPreferencesStore>());
    registry.registerService(name(kSqlite), std::make_unique<BundledSqlite>());
    registry.registerService(name(kUrlLauncher), std::make_unique<DesktopUrlLauncher>());
    registry.registerService(name(kWakeLock), std::make_unique<DBusWakeLock>());
    registry.registerService(name(kWindowManager), std::make_unique<QuickWindowManager>(window));
    registry.registerService(name(kClipboard), std::make_unique<QtClipboard>());
}

} // namespace tavrine

#include "desktop_services.moc"
