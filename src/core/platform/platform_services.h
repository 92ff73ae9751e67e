#pragma once

// Interfaces of the platform services that App uses. The real backends live in
// src/platform (linked only by the host); tests use the fakes in tests/support.

#include "core/platform/platform_registry.h"

#include <QCoroTask>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace tavrine {

// Typed key/value storage that survives restarts.
class PreferencesStore : public PlatformService {
public:
    // The stored value, or an invalid QVariant when the key was never written. Stores
    // may hand values back as text: readers convert and check.
    virtual QVariant value(const QString& key) const = 0;
    virtual bool setValue(const QString& key, const QVariant& value) = 0;
    virtual bool contains(const QString& key) const = 0;
};

// The user's standard folders.
class StandardDirectories : public PlatformService {
public:
    virtual QString documentsDirectory() const = 0;
};

// Version name and build number of the running program.
class PackageInfo : public PlatformService {
public:
    virtual QString versionName() const = 0;
    virtual QString buildNumber() const = 0;
};

// Size of the program's view, for the screen diagonal.
class ScreenInfo : public PlatformService {
public:
    virtual QSize viewSizeInDevicePixels() const = 0;
    virtual double devicePixelRatio() const = 0;
};

// The main window, as the start-up sequence and the home screen drive it.
class WindowManager : public QObject, public PlatformService {
    Q_OBJECT
public:
    virtual void initialize() = 0;
    virtual QPoint position() const = 0;
    virtual void setPosition(QPoint position) = 0;
    virtual QSize size() const = 0;
    virtual void setSize(QSize size) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isMaximized() const = 0;
    // Maximised, or back to its normal size and place.
    virtual void setMaximized(bool maximized) = 0;
    // While intercepted, the close button only announces closeRequested.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void destroy() = 0;

Q_SIGNALS:
    void closeRequested();
};

// Opens web addresses in the user's browser.
class UrlLauncher : public PlatformService {
public:
    virtual bool canLaunch(const QUrl& url) const = 0;
    virtual bool launch(const QUrl& url) = 0;
};

// Asks the user for a folder; nullopt when the user cancels. The picker does not block the
// event loop: the answer comes when the user closes it.
class FolderPicker : public PlatformService {
public:
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startFolder) = 0;
};

// Keeps the display awake while a song is on stage.
class WakeLock : public PlatformService {
public:
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() const = 0;
};

// The SQLite library the legacy database reader uses.
class SqliteProvider : public PlatformService {
public:
    virtual QString libraryVersion() const = 0;
};

} // namespace tavrine
