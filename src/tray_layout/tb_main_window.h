#pragma once

#include <QMainWindow>
#include <QString>

#include "tray_layout/ui_tray_layout_form.h"

class QMouseEvent;

namespace tray_layout {

// The tray-layout tab window. It builds the tab's form on itself, sets the form's initial
// state, gives the two pattern boxes their pictures and connects the form to the tab's
// handlers. The window is never shown: its form's centralwidget is the page of tab 1.
class tbMainWindow : public QMainWindow {
    Q_OBJECT
public:
    // main_window: the window that opens help (a qv::HelpNavigator), or nullptr. A failure
    // while the initial state is set ends start-up with exit status 1 (qv::ExitRequest).
    explicit tbMainWindow(QWidget* main_window);
    ~tbMainWindow() override;

    Ui_MainWindow* ui;

    void tb_init_main_ui(Ui_MainWindow* ui);
    void tb_bind_control(Ui_MainWindow* ui);
    // Gives the centre-hole and arrangement boxes item models with a picture per pattern.
    void init_shape_combo();
    // A press on a help label: label_type "yiliuqu" opens help section 4.2 at "_6", "else"
    // at "_7".
    void on_help_label_clicked(QMouseEvent* event, Ui_MainWindow* ui, const QString& label_type);

private:
    QWidget* main_window;
};

} // namespace tray_layout
