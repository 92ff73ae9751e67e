#include "backends/desktop_services.h"

#include "backends/build_info.h"

#include "backends/midi_devices_rtmidi.h"
#include "backends/preferences_store_qsettings.h"
#include "backends/service_discovery_avahi.h"
#include "backends/wake_lock_dbus.h"
#include "backends/window_manager_widget.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>

#include <sqlite3.h>

namespace tavrine {

namespace {

class DialogFolderPicker final : public FolderPicker {
public:
    explicit DialogFolderPicker(QMainWindow& window) : m_window(&window) {}
    std::optional<QString> pickFolder(const QString& title, const QString& startFolder) override
    {
        const QString folder = QFileDialog::getExistingDirectory(m_window, title, startFolder);
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    }

private:
    QPointer<QMainWindow> m_window;
};

class BuildPackageInfo final : public PackageInfo {
public:
    QString versionName() const override { return QString::fromLatin1(buildVersionName()); }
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
    explicit WindowScreenInfo(QMainWindow& window) : m_window(&window) {}
    QSize viewSizeInDevicePixels() const override
    {
        if (!m_window)
            return {};
        return m_window->size() * m_window->devicePixelRatioF();
    }
    double devicePixelRatio() const override { return m_window ? m_window->devicePixelRatioF() : 1.0; }

private:
    QPointer<QMainWindow> m_window;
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

void registerPlatformServices(PlatformRegistry& registry, QMainWindow& window)
{
    using namespace platform_names;
    const auto name = [](const char* text) { return QString::fromLatin1(text); };
    registry.registerService(name(kFolderPicker), std::make_unique<DialogFolderPicker>(window));
    registry.registerService(name(kMidiDevices), std::make_unique<RtMidiDeviceService>());
    registry.registerService(name(kServiceDiscovery), std::make_unique<AvahiServiceDiscovery>());
    registry.registerService(name(kPackageInfo), std::make_unique<BuildPackageInfo>());
    registry.registerService(name(kPathProvider), std::make_unique<QtStandardDirectories>());
    registry.registerService(name(kScreenInfo), std::make_unique<WindowScreenInfo>(window));
    registry.registerService(name(kPreferences), std::make_unique<QSettingsPreferencesStore>());
    registry.registerService(name(kSqlite), std::make_unique<BundledSqlite>());
    registry.registerService(name(kUrlLauncher), std::make_unique<DesktopUrlLauncher>());
    registry.registerService(name(kWakeLock), std::make_unique<DBusWakeLock>());
    registry.registerService(name(kWindowManager), std::make_unique<WidgetWindowManager>(window));
}

} // namespace tavrine
