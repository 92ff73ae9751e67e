#pragma once

#include <QQuickView>

namespace tavrine {

// The host's one window, a Qt Quick view. App fills it; the window itself adds nothing but
// its title and first frame.
class MainWindow : public QQuickView {
    Q_OBJECT
public:
    MainWindow();
};

} // namespace tavrine
