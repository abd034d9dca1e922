/*
 * Answers lookups on pipe sizes and davits from constant tables. Pipe sizes are scanned directly,
 * while the davit rows are assembled once from two smaller tables, one by row and one by outside
 * diameter, and then shared by every davit lookup. The order of the davit rows matters: it gives
 * each row its number and decides which arm length the automatic choice ends on.
 */
#include "condition_diagram/tables.h"

#include "condition_diagram/drawing/primitives.h"

namespace condition_diagram {

namespace {

struct TubeRow {
    double dn;
    PipeSize size;
};

// Outside diameter and wall thickness in mm for each nominal diameter, so DN 100 gives 114 and 6.
constexpr TubeRow kTubes[] = {
    {10, {17, 2.5}},    {15, {21, 2.5}},    {20, {27, 2.5}},    {25, {34, 4}},
    {32, {42, 4}},      {40, {48, 4}},      {50, {60, 4}},      {65, {76, 4}},
    {80, {89, 6}},      {100, {114, 6}},    {125, {140, 6}},    {150, {168, 6}},
    {200, {219, 8}},    {250, {273, 10}},   {300, {325, 10}},   {350, {356, 10}},
    {400, {406, 10}},   {450, {457, 10}},   {500, {508, 12}},   {600, {610, 12}},
    {700, {711, 12}},   {800, {813, 12}},   {900, {914, 12}},   {1000, {1016, 12}},
    {1200, {1220, 15}}, {1400, {1422, 15}}, {1600, {1626, 15}}, {1800, {1829, 16}},
    {2000, {2032, 16}},
};

// W, S, L, H, OD, Th, mass of each row, in table order.
struct DavitBase {
    int W, S, L, H, OD, Th, mass;
};

// Keep the order when editing. The position becomes the number in No, and within one W the S
// values must rise, because auto_davit_choice keeps the last row that fits.
constexpr DavitBase kDavits[40] = {
    {500, 800, 3150, 900, 168, 10, 236},    {500, 900, 3400, 1000, 168, 10, 250},
    {500, 1000, 3400, 1000, 168, 10, 254},  {500, 1100, 3400, 1000, 168, 10, 258},
    {500, 1200, 3400, 1000, 168, 10, 261},  {500, 1300, 3900, 1100, 168, 10, 285},
    {500, 1400, 3900, 1100, 168, 10, 289},  {500, 1500, 3900, 1100, 168, 10, 293},
    {500, 1600, 4250, 1250, 168, 10, 310},  {500, 1800, 4250, 1250, 168, 12, 359},
    {500, 2000, 4250, 1250, 168, 12, 368},  {500, 2200, 4850, 1350, 219, 10, 480},
    {500, 2400, 4850, 1350, 219, 10, 491},  {500, 2600, 4850, 1350, 219, 10, 501},
    {500, 2800, 5450, 1450, 219, 10, 544},  {500, 3000, 5450, 1450, 219, 12, 632},
    {500, 3200, 5450, 1450, 219, 12, 644},  {500, 3400, 6050, 1550, 219, 12, 693},
    {500, 3600, 6050, 1550, 219, 12, 705},  {500, 3800, 6050, 1550, 273, 12, 904},
    {500, 4000, 6550, 1700, 273, 12, 958},  {500, 4200, 6550, 1700, 273, 12, 973},
    {500, 4400, 6550, 1700, 273, 12, 989},  {500, 4600, 7150, 1800, 273, 12, 1050},
    {500, 4800, 7150, 1800, 273, 12, 1066}, {500, 5000, 7150, 1800, 273, 12, 1087},
    {1000, 1000, 3400, 1000, 219, 10, 348}, {1000, 1100, 3400, 1000, 219, 10, 353},
    {1000, 1200, 3400, 1000, 219, 10, 358}, {1000, 1300, 3900, 1100, 219, 10, 389},
    {1000, 1400, 3900, 1100, 219, 10, 393}, {1000, 1500, 3900, 1100, 219, 10, 399},
    {1000, 1600, 4250, 1250, 219, 12, 475}, {1000, 1800, 4250, 1250, 219, 12, 487},
    {1000, 2000, 4250, 1250, 273, 12, 612}, {1000, 2200, 4850, 1350, 273, 12, 691},
    {1000, 2400, 4850, 1350, 273, 12, 706}, {1000, 2600, 4850, 1350, 273, 12, 722},
    {1000, 2800, 5450, 1450, 273, 14, 877}, {1000, 3000, 5450, 1450, 273, 14, 895},
};

// The fields that follow from the pipe's outside diameter.
struct OdFields {
    int OD, R, e, l, A2, A4, A5, A7, A8, A9, A10, A14, A16, A17, A18, A20, A24;
};

// Every OD used in kDavits (168, 219 and 273) needs a row here, since build_davits uses the
// matching row without a test for null.
constexpr OdFields kOdFields[] = {
    {168, 740, 250, 110, 190, 18, 190, 244, 80, 50, 150, 250, 18, 400, 250, 295, 240},
    {219, 935, 300, 120, 210, 20, 241, 294, 90, 60, 165, 300, 20, 500, 300, 346, 300},
    {273, 1300, 350, 130, 250, 20, 295, 339, 100, 70, 185, 350, 20, 575, 350, 400, 350},
};

// Joins each base row with the OdFields row of the same OD and fills in the dimensions that are
// equal for all davits.
std::array<DavitRow, 40> build_davits() {
    std::array<DavitRow, 40> rows;
    for (int n = 0; n < 40; ++n) {
        const DavitBase& b = kDavits[n];
        const OdFields* od = nullptr;
        for (const OdFields& f : kOdFields) {
            if (f.OD == b.OD) {
                od = &f;
            }
        }
        DavitRow& r = rows[n];
        r.W = b.W;
        r.S = b.S;
        r.L = b.L;
        r.H = b.H;
        r.OD = b.OD;
        r.Th = b.Th;
        r.R = od->R;
        r.e = od->e;
        r.l = od->l;
        r.mass = b.mass;
        // Numbers start at 1, so the first row (W 500, S 800) becomes HG/T21639-1.
        r.No = QStringLiteral("HG/T21639-") + QString::number(n + 1);
        // Lets the code below use the 1-based dimension numbers: A(1) is stored in r.A[0] and
        // A(35) in r.A[34].
        auto A = [&r](int i) -> double& { return r.A[i - 1]; };
        A(1) = 20;
        A(2) = od->A2;
        A(3) = 25;
        A(4) = od->A4;
        A(5) = od->A5;
        A(6) = 15;
        A(7) = od->A7;
        A(8) = od->A8;
        A(9) = od->A9;
        A(10) = od->A10;
        // This dimension follows the wall thickness of the row itself, not the outside diameter:
        // rows with OD 219 have 10 or 12 here.
        A(11) = b.Th;
        A(12) = 25;
        A(13) = 20;
        A(14) = od->A14;
        A(15) = 25;
        A(16) = od->A16;
        A(17) = od->A17;
        A(18) = od->A18;
        A(19) = 25;
        A(20) = od->A20;
        A(21) = 16;
        A(22) = 10;
        A(23) = 45;
        A(24) = od->A24;
        // The one dimension chosen by W: 20 for the W 500 rows, 24 for the W 1000 rows.
        A(25) = b.W == 500 ? 20 : 24;
        A(26) = 50;
        A(27) = 45;
        A(28) = 45;
        A(29) = 100;
        A(30) = 20;
        A(31) = 38;
        A(32) = 100;
        A(33) = 20;
        A(34) = 290;
        A(35) = 120;
    }
    return rows;
}

} // namespace

std::optional<PipeSize> tube_size(double dn) {
    for (const TubeRow& r : kTubes) {
        // Exact comparison works because the table holds whole numbers, which a double stores
        // exactly. There is no rounding to a neighbour: 65 is found, 66 is not.
        if (r.dn == dn) {
            return r.size;
        }
    }
    return std::nullopt;
}

bool has_flange_row(double dn) {
    return falan_sheet(dn).has_value();
}

const std::array<DavitRow, 40>& david_sta_size() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::array<DavitRow, 40> rows = build_davits();
    return rows;
}

QString davit_key(int W, int S) {
    return QStringLiteral("常温吊柱W=%1 S=%2").arg(W).arg(S);
}

std::optional<DavitRow> find_davit(int W, int S) {
    for (const DavitRow& r : david_sta_size()) {
        // Equal keys mean equal W and S, as both numbers appear in the text. W 500 with S 800
        // finds the first row; W 1000 with S 800 finds none, because that list starts at 1000.
        if (davit_key(static_cast<int>(r.W), static_cast<int>(r.S)) == davit_key(W, S)) {
            return r;
        }
    }
    return std::nullopt;
}

QStringList davit_reaches(const QString& w_text) {
    // Only the exact text "500" selects the W 500 list, so an empty text or one with spaces gives
    // the W 1000 list.
    const double w = w_text == QLatin1String("500") ? 500 : 1000;
    QStringList out;
    for (const DavitRow& r : david_sta_size()) {
        if (r.W == w) {
            out << QString::number(static_cast<int>(r.S));
        }
    }
    return out;
}

// A row qualifies when S minus e lies between 0.3 and 0.7 of D, both ends included. For D 1800, W
// is 1000 and the range is 540 to 1260: S 1500 gives 1500 - 300 = 1200 and fits, S 1600 gives 1300
// and does not, so the result is (1000, 1500).
std::pair<int, int> auto_davit_choice(int D) {
    const int tag_W = D >= 1800 ? 1000 : 500;
    int tag_S = 0;
    const double lo = 0.3 * D;
    const double hi = 0.7 * D;
    for (const DavitRow& r : david_sta_size()) {
        const double reach = r.S - r.e;
        if (r.W == tag_W && lo <= reach && reach <= hi) {
            // No break here: later rows overwrite earlier ones, which leaves the largest S that
            // fits.
            tag_S = static_cast<int>(r.S);
        }
    }
    return {tag_W, tag_S};
}

} // namespace condition_diagram
