#pragma once

#include "shortcut/integrated_main_window.h"

// The shortcut tab's field rules and its check, defined as members of IntegratedMainWindow in
// input_logic.cpp: the live update that recomputes the Gilliland point from the six inputs
// half a second after the last edit, the chart's marker following the Gilliland fields, the
// manual-Y box, and the input check writing its report on the board with the check button.
namespace shortcut {

// How long the live update waits after the last edit of the six inputs, in milliseconds.
inline constexpr int kDebounceMs = 500;

} // namespace shortcut
