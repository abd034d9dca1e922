/*
 * Computes the tray's derived field values from texts and a diameter in mm. wd_from_lw and
 * lw_from_wd undo each other, up to rounding, as long as Wd does not exceed the radius.
 */
#include "tray_layout/rules.h"

#include "common/numbers.h"
#include "tray_layout/drawing/tray_records.h"

#include <cmath>

namespace tray_layout {

QString auto_panel_count(int D) {
    if (D <= 1200) {
        return QStringLiteral("3");
    }
    if (D <= 1600) {
        return QStringLiteral("4");
    }
    return QStringLiteral("5");
}

QString lw_ratio_text(const QString& lw, int D) {
    const std::optional<double> v = qv::to_finite(lw);
    if (!v) {
        return QString();
    }
    return qv::num_text(qv::round_to(*v / D, 5));
}

QString wd_from_lw(const QString& lw, int D) {
    const std::optional<double> v = qv::to_finite(lw);
    if (!v) {
        return QString();
    }
    // With D 1000 and lw 600, R is 500, half is 300 and the root is 400, so Wd is 100.
    const double R = D / 2.0;
    const double half = *v / 2.0;
    const double radicand = R * R - half * half;
    // The negated comparison sends NaN into this branch too.
    if (!(radicand >= 0)) {
        return kNoRealSolution;
    }
    return qv::num_text(qv::round_to(R - std::sqrt(radicand), 3));
}

QString lw_from_wd(const QString& wd, int D) {
    const std::optional<double> v = qv::to_finite(wd);
    if (!v) {
        return QString();
    }
    const double R = D / 2.0;
    // Wd 100 at D 1000 gives off 400, root 300 and lw 600; Wd 900 gives off -400 and the same lw.
    const double off = R - *v;
    const double radicand = R * R - off * off;
    if (!(radicand >= 0)) {
        return kNoRealSolution;
    }
    return qv::num_text(qv::round_to(2.0 * std::sqrt(radicand), 3));
}

std::optional<QString> open_area_text(const QString& holes, const QString& d0) {
    if (holes.isEmpty()) {
        return QString();
    }
    const std::optional<double> n = qv::to_finite(holes);
    const std::optional<double> d = qv::to_finite(d0);
    if (!n || !d) {
        return std::nullopt;
    }
    // From mm to m before squaring: 100 holes of 39 mm give 100 * 0.001521 * π / 4, rounded to
    // 0.1195.
    const double m = *d / 1000.0;
    const double area = *n * (m * m) * M_PI / 4.0;
    if (!std::isfinite(area)) {
        return std::nullopt;
    }
    return qv::num_text(qv::round_to(area, 4));
}

} // namespace tray_layout
