#pragma once

#include "graphical/fig_cal_solution.h"
#include "graphical/input_check.h"
#include "graphical/ui_graphical_form.h"

// The graphical tab's form read into its input record: the six fields, the VLE table and the
// PDF box, taken from the widgets once per run, and the calculation's record made from it.
namespace graphical {

struct FigForm {
    CheckInput texts;        // what the input check reads
    bool output_pdf = false; // the PDF box
};

FigForm read_fig_form(const Ui_MainWindow* ui);

// The record of one stage count, from a form whose check has passed and the standardised
// points that check made.
FigPar fig_par_of(const FigForm& form, const PointList& equalibru_data);

} // namespace graphical
