pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The settings screen: the main list and its sub-screens, all built from the entries of
// `settings` (SettingsPageManager). Leaving it saves the profile and the preferences.
TitledPage {
    id: page
    objectName: "settingsPage"
    required property Shell shell
    readonly property SettingsPageManager settings: shell.settings

    function openTarget(target) {
        if (target === "profiles")
            page.shell.screens.openProfilesPage()
        else if (target === "sources")
            page.shell.screens.openSourcesPage()
        else
            screens.push(screenList, { entries: page.settings.screen(target) })
    }
    function back() {
        if (page.settings.learningKey.length > 0) {
            page.settings.cancelLearning()
            return
        }
        if (screens.depth > 1) {
            screens.pop()
            return
        }
        page.settings.leave()
        page.shell.navigation.pop()
    }

    Component.onCompleted: {
        settings.open()
        // (qmllint of Qt 6.4 takes Qt.callLater for a property: it is Qt's method.)
        Qt.callLater(settings.firstFrameShown) // qmllint disable type
        forceActiveFocus()
    }
    // Back from the profiles or the sources screen: their lists may have changed.
    StackView.onActivated: settings.refreshChoices()

    // Escape or Back: a sub-screen goes back to the main list, the main list leaves (saving).
    function goBack() { back() }

    heading: (screens.currentItem as SettingsList)?.title ?? ""
    onBackRequested: page.back()

    Component {
        id: screenList
        SettingsList {
            settings: page.settings
            onTargetOpened: target => page.openTarget(target)
        }
    }

    StackView {
        id: screens
        objectName: "settingsScreens"
        anchors.fill: parent
        initialItem: SettingsList {
            entries: page.settings.screen("main")
            settings: page.settings
            onTargetOpened: target => page.openTarget(target)
        }
    }

    // While a command is learned: what to do, and the way out.
    Popup {
        objectName: "learnDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // Labels as written (popups do not inherit the screens' font).
        font.capitalization: Font.MixedCase
        Overlay.modal: ModalDim {}
        // Popups live in the window's overlay: they take the theme of the screens.
        Material.theme: Theme.dark ? Material.Dark : Material.Light
        Material.accent: Theme.primary
        Material.background: Theme.surface
        closePolicy: Popup.NoAutoClose
        // It takes every key while it is open (the window passes keys to an open dialog).
        focus: true
        visible: page.settings.learningKey.length > 0
        onOpened: learnKeys.forceActiveFocus()
        width: Math.min(360, page.width - 32)
        ColumnLayout {
            id: learnKeys
            anchors.fill: parent
            spacing: 12
            focus: true
            // Every key goes to the learning first: Escape and Return are keys one can learn.
            Keys.onPressed: event => { event.accepted = page.settings.keyPressed(event.key) }
            Label {
                objectName: "learnMessage"
                text: page.settings.learnMessage
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Button {
                objectName: "learnCancel"
                text: "Cancel"
                flat: true
                Layout.alignment: Qt.AlignRight
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: page.settings.cancelLearning()
            }
        }
    }
}
