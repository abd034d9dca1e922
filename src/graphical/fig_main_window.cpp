#include "fig_main_window.h"

#include "ui_graphical_form.h"

namespace graphical {

FigMainWindow::FigMainWindow() : QMainWindow(nullptr), ui(new Ui_MainWindow) {
    ui->setupUi(this);
}

FigMainWindow::~FigMainWindow() {
    delete ui;
}

} // namespace graphical
