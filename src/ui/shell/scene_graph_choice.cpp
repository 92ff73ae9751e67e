/*
 * Picks the Qt Quick renderer for this process in three steps: the environment is read into a
 * plain struct, a function with no side effects turns that struct into a choice, and the choice is
 * acted on when it is the software renderer. Keeping the decision apart from the reading lets it
 * run on made-up values. The last function asks Qt and the environment afresh instead of
 * remembering the choice, so it also sees a renderer picked elsewhere.
 */
#include "ui/shell/scene_graph_choice.h"

#include "core/util/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>

namespace tavrine {

namespace {

// An empty variable counts as not set, so QT_QUICK_BACKEND= leaves the choice to this code.
bool environmentSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

bool hasGpuDevice()
{
    // Mesa's hardware drivers open a DRM node; NVIDIA's own driver opens its device files.
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are neither plain files nor directories, so QDir lists them when asked for
    // System entries. A missing /dev/dri gives an empty list and falls through to the check below.
    if (!dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System).isEmpty())
        return true;
    return QFileInfo::exists(QStringLiteral("/dev/nvidiactl")) || QFileInfo::exists(QStringLiteral("/dev/nvidia0"));
}

} // namespace

SceneGraphChoice chooseSceneGraph(const GraphicsEnvironment& environment)
{
    if (environment.backendChosen)
        return SceneGraphChoice::QtDefault;
    // Offscreen and the like draw no screen (the tests choose their own renderer).
    if (environment.platform != QLatin1String("xcb") && !environment.platform.startsWith(QLatin1String("wayland")))
        return SceneGraphChoice::QtDefault;
    if (environment.softwareGlForced || !environment.gpuDevice)
        return SceneGraphChoice::Software;
    return SceneGraphChoice::QtDefault;
}

GraphicsEnvironment readGraphicsEnvironment()
{
    GraphicsEnvironment environment;
    environment.platform = QGuiApplication::platformName();
    environment.backendChosen = environmentSet("QT_QUICK_BACKEND") || environmentSet("QSG_RHI_BACKEND");
    // Unset, empty, "0" and "false" in whatever case mean not forced; another value, such as "1",
    // forces the CPU even where a GPU node exists.
    const QByteArray softwareGl = qgetenv("LIBGL_ALWAYS_SOFTWARE").toLower();
    environment.softwareGlForced = !softwareGl.isEmpty() && softwareGl != "0" && softwareGl != "false";
    environment.gpuDevice = hasGpuDevice();
    return environment;
}

void applySceneGraphChoice()
{
    const GraphicsEnvironment environment = readGraphicsEnvironment();
    if (chooseSceneGraph(environment) != SceneGraphChoice::Software)
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(lcPlatform).noquote() << (environment.softwareGlForced
                                         ? "OpenGL is asked to rasterise on the CPU"
                                         : "No graphics device was found")
                                 << "- drawing with Qt Quick's software renderer (QSG_RHI_BACKEND=opengl draws with OpenGL)";
}

bool softwareSceneGraph()
{
    // The software renderer can be chosen through the graphics API, the backend name or the
    // variable, so a match in one of these places is enough.
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software ||
           QQuickWindow::sceneGraphBackend() == QLatin1String("software") || backend == "software" ||
           backend == "softwarecontext";
}

} // namespace tavrine
