pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The About screen: the program, its version and build, and where to read more. The links
// open through `about` (AboutPageManager), which says when one cannot be opened.
TitledPage {
    id: page
    required property Shell shell
    readonly property AboutPageManager about: shell.about

    function close() { page.shell.navigation.pop() }

    Component.onCompleted: {
        about.open()
        forceActiveFocus()
    }
    focus: true
    function goBack() { close() }

    heading: "About"
    onBackRequested: page.close()

    component LinkButton: Button {
        Accessible.onPressAction: clicked()
        flat: true
        font.underline: true
        font.capitalization: Font.MixedCase
        font.pixelSize: Theme.bodyTextSize
        Material.foreground: Theme.primary
        Accessible.name: text
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 48, 420)
            x: (parent.width - width) / 2
            y: Math.max(24, (Math.max(page.height, implicitHeight + 48) - implicitHeight) / 2)
            spacing: 8

            Image {
                objectName: "aboutIcon"
                source: "qrc:/icons/tavrine.svg"
                sourceSize.height: 200
                Layout.preferredHeight: 200
                Layout.preferredWidth: 200
                fillMode: Image.PreserveAspectFit
                Layout.alignment: Qt.AlignHCenter
                Accessible.role: Accessible.Graphic
                Accessible.name: "Tavrine icon"
            }
            Label {
                objectName: "programName"
                text: "Tavrine"
                font.bold: true
                font.pixelSize: 28
                color: Theme.foreground
                Layout.alignment: Qt.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "versionText"
                text: page.about.versionText
                font.pixelSize: Theme.bodyTextSize
                color: Theme.foreground
                Layout.alignment: Qt.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: "Version " + text
            }
            LinkButton {
                objectName: "webLink"
                text: page.about.webAddress
                Layout.alignment: Qt.AlignHCenter
                onClicked: page.about.openLink(page.about.webAddress)
            }
            Item { implicitHeight: 40 - 2 * column.spacing }
            Label {
                text: "Instructions and Help:"
                font.pixelSize: Theme.bodyTextSize
                color: Theme.foreground
                Layout.alignment: Qt.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            LinkButton {
                objectName: "helpLink"
                text: "Tavrine Help Page"
                Layout.alignment: Qt.AlignHCenter
                onClicked: page.about.openLink(page.about.helpAddress)
            }
            Item { implicitHeight: 20 - 2 * column.spacing }
            Button {
                objectName: "donationButton"
                text: "Buy me a coffee"
                font.capitalization: Font.MixedCase
                icon.source: "qrc:/icons/tavrine.svg"
                icon.color: "transparent"
                icon.width: 24
                icon.height: 24
                Material.background: Material.color(Material.Amber)
                Material.foreground: "black"
                Layout.alignment: Qt.AlignHCenter
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: page.about.openLink(page.about.donationAddress)
            }
            Label {
                objectName: "linkError"
                visible: text.length > 0
                text: page.about.linkError
                color: Theme.error
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Item { implicitHeight: 50 }
        }
    }
}
