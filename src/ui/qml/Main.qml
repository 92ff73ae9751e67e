pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrine

// The window's content: the screens in a stack, the banners above them and the shared
// dialogs. `shell` is the application object (theme, popups, navigation, lists).
Item {
    id: root
    required property Shell shell

    // The screens' colours follow the program's theme state.
    Binding { target: Theme; property: "provider"; value: root.shell.theme }

    Material.theme: root.shell.theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.titleBarBackground
    Material.accent: Theme.primary
    Material.background: Theme.screenBackground
    Material.foreground: Theme.foreground

    // Popups (dialogs, menus, tooltips, the drawer) live in the window's overlay, outside this
    // item: the Material style gives them the settings of the window, so the window takes the
    // screens' theme and accent, and the surface colours that popups stand out in.
    Binding { target: root.Window.window; property: "Material.theme"; value: root.Material.theme }
    Binding { target: root.Window.window; property: "Material.primary"; value: root.Material.primary }
    Binding { target: root.Window.window; property: "Material.accent"; value: root.Material.accent }
    Binding { target: root.Window.window; property: "Material.background"; value: Theme.surface }
    Binding { target: root.Window.window; property: "Material.foreground"; value: Theme.surfaceText }

    Rectangle {
        anchors.fill: parent
        color: Theme.screenBackground
    }

    StackView {
        id: stack
        objectName: "navigation"
        anchors.fill: parent
        // Button and tab labels as written: the Material style would capitalise them.
        font.capitalization: Font.MixedCase
        initialItem: HomePage {
            shell: root.shell
        }
    }

    Connections {
        target: root.shell.navigation
        function onPushRequested(page, properties) {
            const all = Object.assign({ shell: root.shell }, properties)
            stack.push(Qt.resolvedUrl(page), all)
        }
        function onPopRequested() {
            stack.pop()
        }
    }

    BannerLayer {
        anchors.fill: parent
        z: 10
        banners: root.shell.popups.banners
    }

    // The shared dialogs are made the first time they are asked for, not at the start, and
    // then kept. (Made here, not by a Loader: Qt 6.4's Loader cannot make a component bound to
    // this file.)
    property bool messageDialogMade: false
    Component {
        id: messageDialog
        MessageDialogs {
            popups: root.shell.popups
        }
    }
    Connections {
        target: root.shell.popups
        enabled: !root.messageDialogMade
        function onDialogChanged() {
            root.messageDialogMade = true
            messageDialog.createObject(root)
        }
    }

    property bool transposeDialogMade: false
    Component {
        id: transposeDialog
        TransposeDialog {
            logic: root.shell.transpose
        }
    }
    Connections {
        target: root.shell.transpose
        enabled: !root.transposeDialogMade
        function onOpenChanged() {
            root.transposeDialogMade = true
            transposeDialog.createObject(root)
        }
    }
}
