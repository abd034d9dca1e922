#include "caltn_main_window.h"

#include "ui_plate_by_plate_form.h"

namespace plate_by_plate {

caltnMainWindow::caltnMainWindow() : QMainWindow(nullptr), ui(new Ui_MainWindow) {
    ui->setupUi(this);
}

caltnMainWindow::~caltnMainWindow() {
    delete ui;
}

} // namespace plate_by_plate
