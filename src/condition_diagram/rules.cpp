/*
 * Computes the form's derived values from plain texts and numbers, without touching a widget. The
 * functions keep no state and do not call each other; unusable height entries yield a message text
 * in place of a number.
 */
#include "condition_diagram/rules.h"

#include "common/numbers.h"

#include <algorithm>
#include <cmath>

namespace condition_diagram {

QStringList hole_items(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("，"), QStringLiteral(","));
    return t.split(QLatin1Char(','));
}

QList<int> cal_rk_num_fbu(int NP, int NF) {
    QList<int> trays;
    for (int n = NF; n >= 1; n -= 7) {
        trays << n;
    }
    for (int n = NF + 7; n <= NP; n += 7) {
        trays << n;
    }
    std::sort(trays.begin(), trays.end());
    // The next tray can be no lower than 8, so the replacement keeps the list ascending and free
    // of duplicates.
    if (!trays.isEmpty() && trays.first() == 1) {
        trays.first() = 2;
    }
    return trays;
}

std::pair<int, int> standard_head(int D) {
    const int h1 = D <= 2000 ? 25 : 40;
    return {h1, h1 + D / 4};
}

QString cal_total_h(const HeightInput& in) {
    const QString* texts[] = {&in.HT, &in.HD, &in.HB, &in.H2, &in.H1, &in.h1};
    for (const QString* t : texts) {
        if (!qv::to_finite(*t)) {
            return QStringLiteral("输入不完整");
        }
    }
    const double HT = *qv::to_finite(in.HT);
    const double HD = *qv::to_finite(in.HD);
    const double HB = *qv::to_finite(in.HB);
    const double H2 = *qv::to_finite(in.H2);
    const double H1 = *qv::to_finite(in.H1);
    // For NP = 20, NR = 3, HT = 450, HF = 600 and HR = 700 the tray part is 16 * 450 + 600 + 2 *
    // 700 = 9200.
    const double H = ((in.NP - 1) - in.NR) * HT + in.HF + H1 + (in.NR - 1) * in.HR + HD + HB + H2;
    // Entries too large for a double add up to no height at all.
    if (!std::isfinite(H)) {
        return QStringLiteral("输入不完整");
    }
    return qv::num_text(H);
}

} // namespace condition_diagram
