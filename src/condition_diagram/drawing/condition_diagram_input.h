#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace condition_diagram {

// One row of the davit table (HG/T 21639 normal-temperature pipe davits), as the form's
// davit boxes select it. All values but No are millimetres (W and mass are kilograms).
// The davit drawing reads l, e, OD, H, L, S, R (the bend radius) and A1 … A35.
struct DavidSize {
    double W = 0;    // lifting mass, kg
    double S = 0;    // reach, mm
    double L = 0;    // height of the arm's axis above the foot level
    double H = 0;    // guide plate's top face down to the foot level
    double OD = 0;   // outside diameter of the davit pipe
    double Th = 0;   // wall thickness of the davit pipe
    double R = 0;    // bend radius of the davit pipe (on its axis)
    double e = 0;    // post axis to the shell wall
    double l = 0;    // depth of the davit's base point below the top tangent line
    double mass = 0; // mass of the davit, kg
    QString No;      // part number "HG/T21639-n"
    // A[0] is A1, A[34] is A35.
    std::array<double, 35> A{};

    // A1 … A35 by their number (1 to 35).
    double a(int n) const { return A.at(static_cast<std::size_t>(n - 1)); }
};

// Everything one condition-diagram drawing needs, in the fixed order of the form's fields,
// followed by the drawing origin. Lengths are millimetres.
struct ConditionDiagramInput {
    double D = 0;         // column diameter
    double HT = 0;        // ordinary tray spacing
    double HD = 0;        // top space: upper tangent line down to tray 1
    double HW = 0;        // bottom space: last tray down to the lower tangent line
    int NP = 0;           // number of trays
    int SR = 0;           // number of manholes in the tray zone, the feed tray's included
    double HF = 0;        // tray spacing at the feed
    int N_FEED = 0;       // number of the feed tray, counted from the top
    double HR = 0;        // tray spacing at a manhole tray
    double R_RENKONG = 0; // manhole radius
    double Ha = 0;        // skirt height
    double H1 = 0;        // total depth of each head
    double h1 = 0;        // straight-flange height of each head
    // Numbers of the trays that carry a manhole, as texts (the list split at ",").
    QStringList N_RENKONG;
    double N1_DO = 0, N1_Th = 0, N1_DN = 0;      // bottom product outlet
    double N2_DO = 0, N2_Th = 0, N2_DN = 0;      // feed inlet
    double N3_DO = 0, N3_Th = 0, N3_DN = 0;      // top reflux inlet
    double N4_DO = 0, N4_Th = 0, N4_DN = 0;      // top vapour outlet
    double N5_DO = 0, N5_Th = 0, N5_DN = 0;      // bottom vapour inlet
    bool checkBox_IF_noDZ_isChecked = false;     // true: the column gets no davit
    DavidSize david_size;                        // the chosen davit row
    QString sheet_size;                          // "A1", "A2" or "A3"
    std::array<double, 3> center{0.0, 0.0, 0.0}; // drawing origin
};

} // namespace condition_diagram
