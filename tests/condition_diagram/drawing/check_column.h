#pragma once

// The form's own check of the column a drawing input holds, for the drawing tests that draw
// only columns the form accepts.

#include "condition_diagram/drawing/condition_diagram_input.h"
#include "condition_diagram/input_check.h"

namespace fixtures {

// The form's check of the column the drawing input holds.
inline condition_diagram::CheckResult
check_column(const condition_diagram::ConditionDiagramInput& in) {
    condition_diagram::CheckInput check;
    check.HT = QString::number(in.HT);
    check.HD = QString::number(in.HD);
    check.HB = QString::number(in.HW);
    check.H2 = QString::number(in.Ha);
    check.RK_FBU = in.N_RENKONG.join(',');
    const double nozzles[5][3] = {{in.N1_DO, in.N1_Th, in.N1_DN},
                                  {in.N2_DO, in.N2_Th, in.N2_DN},
                                  {in.N3_DO, in.N3_Th, in.N3_DN},
                                  {in.N4_DO, in.N4_Th, in.N4_DN},
                                  {in.N5_DO, in.N5_Th, in.N5_DN}};
    for (int k = 0; k < 5; ++k) {
        check.DO[k] = QString::number(nozzles[k][0]);
        check.Th[k] = QString::number(nozzles[k][1]);
        check.DN[k] = QString::number(nozzles[k][2]);
    }
    check.D = in.D;
    check.HF = in.HF;
    check.HR = in.HR;
    check.DR = 2 * in.R_RENKONG;
    check.NP = in.NP;
    check.NF = in.N_FEED;
    check.NR = static_cast<int>(in.N_RENKONG.size());
    return condition_diagram::check_inputs(check);
}

} // namespace fixtures
