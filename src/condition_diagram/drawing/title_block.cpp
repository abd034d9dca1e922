/*
 * Works out the sheet-dependent parts of the drawing: its scale, the name and position of the
 * frame, and the placeholder and text pairs for the title block. The scale comes first, since both
 * the frame position and the "1:n" text take it as an argument. Nothing is stored between calls,
 * so each result depends on the arguments alone. Lengths come in at full size and are divided by
 * the scale where paper millimetres are needed.
 */
#include "condition_diagram/drawing/title_block.h"

#include "common/numbers.h"

#include <cmath>

namespace condition_diagram {

namespace {

// Sheet length that the overall height is compared with, mm on paper.
double sheet_length(const QString& sheet_size) {
    if (sheet_size == QLatin1String("A1"))
        return 821;
    if (sheet_size == QLatin1String("A2"))
        return 580;
    if (sheet_size == QLatin1String("A3"))
        return 410;
    // The match is exact, so "a1" or an empty text ends here too.
    throw cad::DrawingError(QStringLiteral("图幅“%1”不是 A1、A2 或 A3").arg(sheet_size));
}

} // namespace

int choose_scfactor(const QString& sheet_size, double H_TOTAL) {
    const double length = sheet_length(sheet_size);
    for (int i : {20, 30, 40, 50, 60, 70}) {
        const double fill = H_TOTAL / i / length;
        // Both limits count as a fit, and the smallest denominator wins. On A1, a height of 13000
        // fills 0.79 at 1:20 and 0.53 at 1:30, so 20 is returned.
        if (fill >= 0.5 && fill <= 0.8)
            return i;
    }
    // No scale fills the band: 1:50. Whether the column drawn at it fits the sheet, and
    // which scale it takes where it does not, the drawing run settles (run_quantities).
    return 50;
}

QString frame_block_name(const QString& sheet_size) {
    return QStringLiteral("c") + (sheet_size.isEmpty() ? QString() : sheet_size.right(1));
}

cad::Point frame_insertion_point(const QString& sheet_size, int SCfactor, double H_Cylinder,
                                 double Ha, double H1, double H_TOTAL) {
    // A double, so that 675 / sc keeps its fraction: 13.5 at 1:50, where integer division would
    // give 13.
    const double sc = SCfactor;
    if (sheet_size == QLatin1String("A1"))
        return {675 / sc, (((-H_Cylinder - Ha) + H1 + 150 + 300) / 2) / sc, 0};
    // The column's foot on paper is at -(H_Cylinder + Ha) / sc. Going down 290 less half the drawn
    // height puts the middle of that height 290 above the insertion point; A3 does the same with
    // 205.
    if (sheet_size == QLatin1String("A2"))
        return {-104.0, (-H_Cylinder / sc - Ha / sc) - (290 - H_TOTAL / sc / 2), 0};
    if (sheet_size == QLatin1String("A3"))
        return {-73.0, (-H_Cylinder / sc - Ha / sc) - (205 - H_TOTAL / sc / 2), 0};
    throw cad::DrawingError(QStringLiteral("图幅“%1”没有图框").arg(sheet_size));
}

QString whole_text(double v) {
    double t = std::trunc(v);
    // For -0.3, trunc gives -0.0, which equals 0, so this assignment replaces it with positive
    // zero.
    if (t == 0)
        t = 0; // no "-0"
    return QString::number(t, 'f', 0);
}

// Takes a radius: 225 gives 450, a manhole, and 125 gives 250, a handhole.
QString manhole_kind(double R_RENKONG) {
    // The form offers 450, 500 and 600 for a manhole and 100 to 250 for a handhole.
    return 2 * R_RENKONG >= 400 ? QStringLiteral("人孔") : QStringLiteral("手孔");
}

QList<QPair<QString, QString>> title_block_texts(const ConditionDiagramInput& in, int SCfactor) {
    const auto cls = [](double dn) { return QStringLiteral("Class150 DN") + whole_text(dn); };
    const auto pipe = [](double d_o, double th) {
        return QStringLiteral("∅") + qv::num_text(d_o) + QStringLiteral("×") + qv::num_text(th);
    };
    const auto flange = [](double dn) {
        return QStringLiteral("法兰PL") + whole_text(dn) + QStringLiteral("-150FF");
    };
    // Diameters lose their fraction only after doubling, so a radius of 225.5 reads DN451.
    return {
        {QStringLiteral("第三十五个"), QStringLiteral("M1-%1").arg(in.N_RENKONG.size() + 3)},
        {QStringLiteral("第二十五个"), cls(in.N1_DN)},
        {QStringLiteral("第二十六个"), cls(in.N2_DN)},
        {QStringLiteral("第二十七个"), cls(in.N3_DN)},
        {QStringLiteral("第二十八个"), cls(in.N4_DN)},
        {QStringLiteral("第二十九个"), cls(in.N5_DN)},
        {QStringLiteral("第十九个"), pipe(in.N1_DO, in.N1_Th)},
        {QStringLiteral("第二十个"), pipe(in.N2_DO, in.N2_Th)},
        {QStringLiteral("第二十一个"), pipe(in.N3_DO, in.N3_Th)},
        {QStringLiteral("第二十二个"), pipe(in.N4_DO, in.N4_Th)},
        {QStringLiteral("第二十三个"), pipe(in.N5_DO, in.N5_Th)},
        {QStringLiteral("第三十个"), flange(in.N1_DN)},
        {QStringLiteral("第三十一个"), flange(in.N2_DN)},
        {QStringLiteral("第三十二个"), flange(in.N3_DN)},
        {QStringLiteral("第三十三个"), flange(in.N4_DN)},
        {QStringLiteral("第三十四个"), flange(in.N5_DN)},
        {QStringLiteral("第二十四个"), QStringLiteral("椭圆封头DN") + whole_text(in.D)},
        {QStringLiteral("第四个"), QStringLiteral("1:") + whole_text(SCfactor)},
        {QStringLiteral("第三十六个"), QStringLiteral("DN") + whole_text(2 * in.R_RENKONG)},
        {QStringLiteral("第三十七个"), manhole_kind(in.R_RENKONG)},
    };
}

} // namespace condition_diagram
