#pragma once

#include "condition_diagram/drawing/condition_diagram_input.h"
#include "condition_diagram/input_check.h"
#include "condition_diagram/ui_condition_diagram_form.h"

#include <QString>

// The condition-diagram form read into its input record: every text and value that the input
// check and a drawing run need, taken from the widgets once, and the drawing input made from
// it.
namespace condition_diagram {

struct ConditionDiagramForm {
    CheckInput check;      // what the input check reads
    QString H1, h1;        // the head's total depth and straight-flange height, mm
    QString DR;            // the man/handhole diameter box's text, mm
    bool no_davit = false; // the no-davit box is ticked
    QString DZ_W, DZ_S;    // the davit boxes' texts: lifting mass and arm length
    QString sheet_size;    // the sheet-size box's text
};

ConditionDiagramForm read_condition_diagram_form(Ui_MainWindow* ui);

// The davit row of the two davit texts. Throws std::runtime_error for a pair that is not in
// the table, which the form's lists cannot produce.
DavidSize david_size_of(const QString& W, const QString& S);
// The davit row that the davit boxes select.
DavidSize get_david_size(Ui_MainWindow* ui);

// The drawing input of a form whose input check has passed.
ConditionDiagramInput drawing_input_of(const ConditionDiagramForm& form);
// The form read into the drawing input.
ConditionDiagramInput read_condition_diagram_input(Ui_MainWindow* ui);

} // namespace condition_diagram
