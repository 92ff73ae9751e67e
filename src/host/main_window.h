#pragma once

#include <QMainWindow>

namespace tavrine {

// The host's one window. App fills it; the window itself adds nothing but its first frame.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace tavrine
