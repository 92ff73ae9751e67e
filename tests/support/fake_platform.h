#pragma once

#include "core/platform/clipboard.h"
#include "core/platform/platform_services.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

namespace tavrine::test {

class FakePreferencesStore final : public PreferencesStore {
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    bool setValue(const QString& key, const QVariant& value) override
    {
        values.insert(key, value);
        return true;
    }
    bool contains(const QString& key) const override { return values.contains(key); }
    QVariantMap values;
};

class FakeStandardDirectories final : public StandardDirectories {
public:
    explicit FakeStandardDirectories(QString documents) : documents(std::move(documents)) {}
    QString documentsDirectory() const override { return documents; }
    QString documents;
};

class FakePackageInfo final : public PackageInfo {
public:
    QString versionName() const override { return version; }
    QString buildNumber() const override { return build; }
    QString version = QStringLiteral("3.0");
    QString build = QStringLiteral("12");
};

class FakeScreenInfo final : public ScreenInfo {
public:
    QSize viewSizeInDevicePixels() const override { return size; }
    double devicePixelRatio() const override { return ratio; }
    QSize size{600, 800};
    double ratio = 1.0;
};

class FakeWindowManager final : public WindowManager {
    Q_OBJECT
public:
    void initialize() override { initialized = true; }
    QPoint position() const override { return pos; }
    void setPosition(QPoint p) override { pos = p; }
    QSize size() const override { return sz; }
    void setSize(QSize s) override { sz = s.expandedTo(minimum); }
    void setMinimumSize(QSize s) override
    {
        minimum = s;
        sz = sz.expandedTo(minimum);
    }
    void setAlwaysOnTop(bool onTop) override { alwaysOnTop = onTop; }
    bool isFullScreen() const override { return fullScreen; }
    // Like a desktop window: full screen replaces maximised, and leaving it gives the
    // normal size.
    void setFullScreen(bool f) override
    {
        fullScreen = f;
        maximized = false;
    }
    bool isMaximized() const override { return maximized; }
    void setMaximized(bool m) override
    {
        maximized = m;
        fullScreen = false;
    }
    void setPreventClose(bool p) override { preventClose = p; }
    void destroy() override { destroyed = true; }

    bool initialized = false;
    QPoint pos;
    QSize sz{100, 100};
    QSize minimum;
    bool alwaysOnTop = false;
    bool fullScreen = false;
    bool maximized = false;
    bool preventClose = false;
    bool destroyed = false;
};

// Answers with `answer` (nullopt: like a user who cancels) and opens nothing.
class FakeFolderPicker final : public FolderPicker {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startFolder) override
    {
        ++calls;
        lastTitle = title;
        lastStart = startFolder;
        co_return answer;
    }
    std::optional<QString> answer;
    QString lastTitle;
    QString lastStart;
    int calls = 0;
};

class FakeUrlLauncher final : public UrlLauncher {
public:
    // A platform without a browser can open nothing.
    bool canLaunch(const QUrl& url) const override { return hasBrowser && url.isValid(); }
    bool launch(const QUrl& url) override
    {
        launched << url;
        return url.isValid();
    }
    QList<QUrl> launched;
    bool hasBrowser = true;
};

class FakeClipboard final : public Clipboard {
public:
    QString text() const override { return contents; }
    void setText(const QString& text) override { contents = text; }
    QString contents;
};

class FakeWakeLock final : public WakeLock {
public:
    void enable() override
    {
        enabled = true;
        ++enables;
    }
    void disable() override { enabled = false; }
    bool isEnabled() const override { return enabled; }
    bool enabled = false;
    int enables = 0;
};

// A home folder and a platform of fakes for one test: every test starts from nothing.
class FakePlatform {
public:
    FakePlatform();

    PlatformRegistry registry;
    QTemporaryDir documents;
    FakePreferencesStore* preferences;
    FakeScreenInfo* screen;
    FakeWindowManager* window;
    FakePackageInfo* package;
    FakeFolderPicker* folderPicker;
    FakeClipboard* clipboard;
    FakeUrlLauncher* urlLauncher;
    FakeWakeLock* wakeLock;

    // The home data directory the program will use ("<documents>/TavrineData").
    QString homeDirectory() const;
    QString profilesDirectory() const { return homeDirectory() + QStringLiteral("/Profiles"); }
    QString storeDirectory() const { return homeDirectory() + QStringLiteral("/Database"); }
};

// Writes `bytes` to `path`, creating folders; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A list of texts written as ASCII literals.
QStringList strings(std::initializer_list<const char*> texts);
// The five store files, in the order the store writes them.
QStringList storeFileNames();

} // namespace tavrine::test
