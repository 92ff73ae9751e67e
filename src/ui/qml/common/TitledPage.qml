pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavrine

// A screen under its title bar, on the screen background: the bar shows `heading` (with
// `subheading` under it when there is one), the back arrow and the screen's actions
// (`trailing`); the arrow sends `backRequested`. (Not Page's own `title`: the page would
// take it as its accessible name.)
Page {
    id: page
    property string heading
    property string subheading
    property string subheadingAccessibleName: subheading
    property Component trailing
    signal backRequested()

    header: TitleBar {
        title: page.heading
        subtitle: page.subheading
        subtitleAccessibleName: page.subheadingAccessibleName
        backVisible: true
        trailing: page.trailing
        onBack: page.backRequested()
    }

    background: Rectangle { color: Theme.screenBackground }
}
