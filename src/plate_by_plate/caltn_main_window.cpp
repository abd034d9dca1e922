/*
 * Builds the calculation window, connects its buttons to their handlers and waits for chart
 * writers on closing down. setupUi has to run first, because it creates the buttons that
 * bind_signal connects.
 */
#include "plate_by_plate/caltn_main_window.h"

#include "common/numbers.h"
#include "plate_by_plate/stair_chart.h"

#include <QCoreApplication>

namespace plate_by_plate {

caltnMainWindow::caltnMainWindow() : QMainWindow(nullptr), ui(new Ui_MainWindow) {
    ui->setupUi(this);
    ui_init();
    bind_signal();
}

caltnMainWindow::~caltnMainWindow() {
    // A chart still being written is finished first: its thread must not outlive it.
    for (StairChartWriter* writer : findChildren<StairChartWriter*>()) {
        writer->wait();
    }
    delete ui;
}

// Having this as context drops the connections together with the window. The exit button ends the
// application's event loop with code 0, not just this window.
void caltnMainWindow::bind_signal() {
    connect(ui->pushButton_cal, &QPushButton::clicked, this, [this]() { on_cal_start(); });
    connect(ui->pushButton_savedocx, &QPushButton::clicked, this, [this]() { on_savedocx(); });
    connect(ui->pushButton_savecurve, &QPushButton::clicked, this, [this]() { on_plot(); });
    connect(ui->pushButton_exit, &QPushButton::clicked, this, []() { QCoreApplication::exit(0); });
}

bool caltnMainWindow::is_number(const QString& s) {
    return qv::is_number(s);
}

} // namespace plate_by_plate
