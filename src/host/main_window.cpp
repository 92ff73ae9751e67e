#include "host/main_window.h"

namespace tavrine {

MainWindow::MainWindow()
{
    setTitle(QStringLiteral("Tavrine"));
    // The first frame until App places the window from the stored preferences.
    setGeometry(10, 10, 600, 800);
}

} // namespace tavrine
