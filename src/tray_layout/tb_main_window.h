#pragma once

#include <QMainWindow>
#include <memory>

#include "ui_tray_layout_form.h"

namespace tray_layout {

// The tray-layout tab window; its form's centralwidget is the page of tab 1.
class tbMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit tbMainWindow(QWidget* main_window);
    ~tbMainWindow() override;
    Ui_MainWindow* ui;

private:
    QWidget* main_window_;
};

} // namespace tray_layout
