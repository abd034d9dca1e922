#pragma once

#include "shortcut/input_check.h"
#include "shortcut/jll_solution.h"
#include "shortcut/ui_shortcut_form.h"

// The shortcut tab's form read into its input record: the six inputs, the two Gilliland fields
// and the tick of the own-ordinate box, taken from the widgets once per run, and the solution
// record filled from them.
namespace shortcut {

ShortcutCheckInput read_shortcut_form(Ui_MainWindow* ui);

// Hands the record's six inputs (xf, xd, xw, q, R/Rmin, alpha), its Gilliland ordinate (-1
// when the Y text is no finite number) and the box's tick to sec_init. False, leaving the
// solution as it is, when one of the six is no finite number.
bool init_solution(JllSololution& solution, const ShortcutCheckInput& in);

} // namespace shortcut
