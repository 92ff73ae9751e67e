pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavrine

// The title of a block of settings.
Label {
    property string title
    text: title
    color: Theme.primary
    font.pixelSize: 14
    font.weight: Font.Medium
    leftPadding: 16
    topPadding: 20
    bottomPadding: 6
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
