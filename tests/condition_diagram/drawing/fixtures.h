/*
 * Builds the input of the drawing tests: davit rows from a few given values, and a complete
 * default column that holds one of them. davit_row chooses a set of sizes by the pipe's outer
 * diameter and lays it, the wall thickness and the values common to every row into the row's
 * array. The default column comes back by value, so a test can change single fields without
 * touching another test's column.
 */
#pragma once

#include "condition_diagram/drawing/condition_diagram_input.h"

namespace fixtures {

// A davit-table row for the given lifting mass, reach and the row's pipe and lengths; the
// values that follow from the pipe and those common to every row are filled in.
inline condition_diagram::DavidSize davit_row(double W, double S, double L, double H, double OD,
                                              double Th) {
    condition_diagram::DavidSize d;
    d.W = W;
    d.S = S;
    d.L = L;
    d.H = H;
    d.OD = OD;
    d.Th = Th;
    // Numbers count from 1 as in the names A2 to A24, the array from 0: A(25, v) sets d.A[24].
    auto A = [&d](int n, double v) { d.A[static_cast<std::size_t>(n - 1)] = v; };
    struct BySize {
        double R, e, l, A2, A4, A5, A7, A8, A9, A10, A14, A16, A17, A18, A20, A24;
    };
    // A diameter other than 168 or 219 takes the last set, without an error.
    const BySize s =
        OD == 168
            ? BySize{740, 250, 110, 190, 18, 190, 244, 80, 50, 150, 250, 18, 400, 250, 295, 240}
        : OD == 219
            ? BySize{935, 300, 120, 210, 20, 241, 294, 90, 60, 165, 300, 20, 500, 300, 346, 300}
            : BySize{1300, 350, 130, 250, 20, 295, 339, 100, 70, 185, 350, 20, 575, 350, 400, 350};
    d.R = s.R;
    d.e = s.e;
    d.l = s.l;
    A(2, s.A2);
    A(4, s.A4);
    A(5, s.A5);
    A(7, s.A7);
    A(8, s.A8);
    A(9, s.A9);
    A(10, s.A10);
    A(14, s.A14);
    A(16, s.A16);
    A(17, s.A17);
    A(18, s.A18);
    A(20, s.A20);
    A(24, s.A24);
    A(11, Th);
    // This one follows the lifting mass, not the pipe.
    A(25, W == 500 ? 20 : 24);
    // These fill the numbers left open above, so that 1 to 35 are each set once.
    const std::pair<int, double> common[] = {
        {1, 20},  {3, 25},  {6, 15},   {12, 25}, {13, 20},  {15, 25},  {19, 25},
        {21, 16}, {22, 10}, {23, 45},  {26, 50}, {27, 45},  {28, 45},  {29, 100},
        {30, 20}, {31, 38}, {32, 100}, {33, 20}, {34, 290}, {35, 120},
    };
    for (const auto& [n, v] : common)
        A(n, v);
    return d;
}

// "常温吊柱W=500 S=800", "常温吊柱W=500 S=900" and "常温吊柱W=500 S=2200".
inline condition_diagram::DavidSize row_500_800() {
    return davit_row(500, 800, 3150, 900, 168, 10);
}
inline condition_diagram::DavidSize row_500_900() {
    return davit_row(500, 900, 3400, 1000, 168, 10);
}
inline condition_diagram::DavidSize row_500_2200() {
    return davit_row(500, 2200, 4850, 1350, 219, 10);
}

// The form's default column: D 1000, 20 trays, feed on tray 10, manholes on 3, 10 and 17.
inline condition_diagram::ConditionDiagramInput default_input() {
    condition_diagram::ConditionDiagramInput in;
    in.D = 1000;
    in.HT = 450;
    in.HD = 1000;
    in.HW = 1500;
    in.NP = 20;
    // Equals the number of entries in N_RENKONG; change both together.
    in.SR = 3;
    in.HF = 800;
    in.N_FEED = 10;
    in.HR = 650;
    // Half the manhole's diameter: 225 stands for a 450 manhole.
    in.R_RENKONG = 225;
    in.Ha = 3000;
    in.H1 = 275;
    in.h1 = 25;
    in.N_RENKONG = {"3", "10", "17"};
    in.N1_DO = 57;
    in.N1_Th = 3.5;
    in.N1_DN = 50;
    in.N2_DO = 89;
    in.N2_Th = 6;
    in.N2_DN = 80;
    in.N3_DO = 60;
    in.N3_Th = 4;
    in.N3_DN = 50;
    in.N4_DO = 219;
    in.N4_Th = 8;
    in.N4_DN = 200;
    in.N5_DO = 168;
    in.N5_Th = 6;
    in.N5_DN = 150;
    in.checkBox_IF_noDZ_isChecked = false;
    in.david_size = row_500_900();
    in.sheet_size = "A1";
    return in;
}

} // namespace fixtures
