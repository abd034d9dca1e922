#pragma once

#include <QMainWindow>

#include "ui_graphical_form.h"

namespace graphical {

// The tab window; its form's centralwidget is the page of tab 3.
class FigMainWindow : public QMainWindow {
    Q_OBJECT
public:
    FigMainWindow();
    ~FigMainWindow() override;
    Ui_MainWindow* ui;
};

} // namespace graphical
