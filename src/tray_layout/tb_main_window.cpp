#include "tb_main_window.h"

#include "ui_tray_layout_form.h"

namespace tray_layout {

tbMainWindow::tbMainWindow(QWidget* main_window)
    : QMainWindow(nullptr), ui(new Ui_MainWindow), main_window_(main_window) {
    ui->setupUi(this);
}

tbMainWindow::~tbMainWindow() {
    delete ui;
}

} // namespace tray_layout
