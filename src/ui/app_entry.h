#pragma once

#include <QObject>
#include <memory>

class QMainWindow;

namespace tavrine {

class NavigationStack;
class PlatformRegistry;
class ServiceRegistry;
class ThemeApplier;
class ThemeProvider;

// App's entry point: fills the service registry, prepares the global state and the
// window, and starts the application shell on the home screen inside the host's window.
class App : public QObject {
    Q_OBJECT
public:
    App(PlatformRegistry& platform, QMainWindow& window);
    ~App() override;

    void start();

    ServiceRegistry& services() { return *m_services; }
    NavigationStack& navigation() { return *m_navigation; }
    ThemeProvider& theme() { return *m_theme; }

private:
    void onCloseRequested();

    PlatformRegistry& m_platform;
    QMainWindow& m_window;
    std::unique_ptr<ServiceRegistry> m_services;
    std::unique_ptr<ThemeProvider> m_theme;
    ThemeApplier* m_themeApplier = nullptr;
    NavigationStack* m_navigation = nullptr;
};

} // namespace tavrine
