pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavrine

// A line of explanation between the settings.
Label {
    property string note
    text: note
    wrapMode: Text.WordWrap
    color: Theme.outline
    font.pixelSize: 13
    leftPadding: 16
    rightPadding: 16
    topPadding: 6
    bottomPadding: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: note
}
