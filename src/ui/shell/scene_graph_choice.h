#pragma once

#include <QString>

namespace tavrine {

// What decides which scene graph the program's windows use.
struct GraphicsEnvironment {
    QString platform;          // the Qt platform plugin ("xcb", "wayland", "offscreen", ...)
    bool backendChosen = false; // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set: Qt follows it
    bool softwareGlForced = false; // LIBGL_ALWAYS_SOFTWARE asks Mesa for its CPU rasteriser
    bool gpuDevice = true;     // a graphics device node (/dev/dri, NVIDIA's) is there
};

enum class SceneGraphChoice {
    QtDefault, // OpenGL, or whatever the environment asked Qt for
    Software,  // Qt Quick's own software renderer
};

// Qt Quick draws with OpenGL by default. Where no GPU is there to run it (a virtual machine,
// a remote desktop, a server under Xvfb), Mesa rasterises every OpenGL frame on the CPU, and a
// scrolling song then takes many times the CPU that Qt Quick's software renderer needs for it:
// the CPU the live rig beside the prompter needs. So without a graphics device, or with Mesa
// told to rasterise in software, the software renderer draws. What the user set for Qt
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) always wins, and platforms without a screen keep Qt's own.
SceneGraphChoice chooseSceneGraph(const GraphicsEnvironment& environment);

GraphicsEnvironment readGraphicsEnvironment();

// Makes the choice for this process; call once the QGuiApplication exists and before the
// first Qt Quick window.
void applySceneGraphChoice();

// Whether Qt Quick draws with its software renderer in this process (chosen here, by the
// program's caller, or by the environment).
bool softwareSceneGraph();

} // namespace tavrine
