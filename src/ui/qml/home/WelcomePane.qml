pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The first start's page: what Tavrine needs (a content folder) and where to read how. The
// help link is the About screen's: the same address, checked the same way before it opens.
Item {
    id: pane
    required property HomePageManager home
    required property AboutPageManager about

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(pane.width - 48, 350)
        spacing: 16

        Image {
            source: "qrc:/icons/tavrine.svg"
            sourceSize.height: 70
            Layout.alignment: Qt.AlignHCenter
            Accessible.name: "Tavrine"
        }
        Label {
            text: "Welcome to Tavrine"
            font.bold: true
            font.pixelSize: 20
            color: Theme.foreground
            Layout.alignment: Qt.AlignHCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            text: "To work with Tavrine,\n you have to provide it with some content.\n\n Please follow the link below to the documentation page to find out how to how to create song files and other Tavrine content, and how to load this content into Tavrine"
            wrapMode: Text.Wrap
            lineHeight: 1.4
            horizontalAlignment: Text.AlignHCenter
            color: Theme.foreground
            Layout.fillWidth: true
            Accessible.name: text
        }
        Button {
            objectName: "welcomeHelpLink"
            text: "Tavrine Help Page"
            flat: true
            font.underline: true
            Layout.alignment: Qt.AlignHCenter
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: pane.about.openLink(pane.about.helpAddress)
        }
        Label {
            objectName: "welcomeLinkError"
            visible: text.length > 0
            text: pane.about.linkError
            color: Theme.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Label {
                text: "Do not show this screen in future"
                color: Theme.foreground
            }
            CheckBox {
                checked: pane.home.dontShowWelcome
                Accessible.onPressAction: { toggle(); toggled() }
                onToggled: pane.home.dontShowWelcome = checked
                Accessible.name: "Do not show this screen in future"
            }
        }
        Button {
            objectName: "welcomeOk"
            text: "OK"
            highlighted: true
            Layout.alignment: Qt.AlignHCenter
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: pane.home.welcomeOk()
        }
    }
}
