#include "integrated_main_window.h"

namespace shortcut {

IntegratedMainWindow::IntegratedMainWindow(QWidget* parent)
    : QMainWindow(parent), central_widget(new QWidget) {
    setGeometry(0, 0, 1050, 500);
    setFixedSize(1050, 500);
}

} // namespace shortcut
