#pragma once

#include <QMainWindow>

#include "ui_plate_by_plate_form.h"

namespace plate_by_plate {

// The tab window; its form's centralwidget is the page of tab 2.
class caltnMainWindow : public QMainWindow {
    Q_OBJECT
public:
    caltnMainWindow();
    ~caltnMainWindow() override;
    Ui_MainWindow* ui;
};

} // namespace plate_by_plate
