#pragma once

#include "tray_layout/drawing/tray_records.h"
#include "tray_layout/input_check.h"
#include "tray_layout/ui_tray_layout_form.h"

#include <QString>

// The tray tab's form read into its input record: every text that the check and a drawing
// run need, taken from the widgets once, and the drawing records made from it.
namespace tray_layout {

struct TrayForm {
    TrayCheckInput texts; // what the input check reads
    QString D;            // the diameter box's text
    QString panels;       // the panel-count box's text
    QString hole_cat;     // the hole category box's text
};

TrayForm read_tray_form(Ui_MainWindow* ui);
// The check's texts alone.
TrayCheckInput check_input_of(Ui_MainWindow* ui);

// The records of a run, from a form whose check has passed; a field left empty gives 0.
Taban taban_of(const TrayForm& form);
Holes holes_of(const TrayForm& form);
Taban read_taban(Ui_MainWindow* ui);
Holes read_holes(Ui_MainWindow* ui);

} // namespace tray_layout
