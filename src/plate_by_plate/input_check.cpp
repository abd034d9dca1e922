/*
 * Parses the eight field texts and tests them rule by rule, gathering the messages in one report
 * instead of stopping at the first failure. Rules on several values run only when the values they
 * need were parsed, so an unreadable field brings no follow-on messages. check_report_text lays
 * the gathered messages out for the board.
 */
#include "plate_by_plate/input_check.h"

#include "common/numbers.h"

#include <cmath>
#include <optional>

namespace plate_by_plate {

qv::CheckReport check_inputs(const PlateInputs& in) {
    qv::CheckReport failed;
    const auto field = [&failed](const QString& text, const char* message) {
        std::optional<double> v = qv::to_finite(text);
        if (!v) {
            failed.fail(QString::fromUtf8(message));
        }
        return v;
    };
    const auto xf = field(in.xf, "进料组成中含有非数字(或空)");
    const auto xd = field(in.xd, "塔顶组成中含有非数字(或空)");
    const auto xw = field(in.xw, "塔底组成中含有非数字(或空)");
    const auto alpha = field(in.alpha, "平均相对挥发度中含有非数字(或空)");
    const auto dk = field(in.distill_k, "精馏线斜率中含有非数字(或空)");
    const auto db = field(in.distill_b, "精馏线截距中含有非数字(或空)");
    const auto sk = field(in.strip_k, "提馏线斜率中含有非数字(或空)");
    const auto sb = field(in.strip_b, "提馏线截距中含有非数字(或空)");

    if (xf && xd && xw) {
        if (*xf <= *xw) {
            failed.fail(QStringLiteral("轻组分xf不能小于等于xw"));
        }
        if (*xf >= *xd) {
            failed.fail(QStringLiteral("轻组分xf不能大于等于xd"));
        }
        if (*xw >= *xd) {
            failed.fail(QStringLiteral("轻组分xw不能大于等于xd"));
        }
    }
    if (dk && sk && *dk == *sk) {
        failed.fail(QStringLiteral("操作线斜率不能相等"));
    }
    // All four values are known to be present once the right-hand comparison is reached, and
    // returning here keeps equal slopes out of the division below.
    if (!(dk && db && sk && sb) || *dk == *sk) {
        return failed;
    }

    // The intersection exactly as the calculation computes it.
    const double xe = qv::round_to((*db - *sb) / (*sk - *dk), 4);
    // Uses the already rounded xe. With lines y = 0.6x + 0.38 and y = 1.4x - 0.02, xe is 0.4 / 0.8
    // = 0.5 and ye is 0.68; at alpha 2.5 the curve gives 1.25 / 1.75 = 0.714, so the point lies
    // below it and passes.
    const double ye = qv::round_to(*dk * xe + *db, 4);
    const bool intersection_ok = std::isfinite(xe) && std::isfinite(ye);
    if (!intersection_ok) {
        failed.fail(QStringLiteral("操作线交点超出数值范围，无法计算"));
    } else if (alpha) {
        // Alpha is not limited to values above 1 here, so this can reach zero: alpha -1 with xe
        // 0.5 gives 1 - 2 * 0.5.
        const double denominator = 1 + (*alpha - 1) * xe;
        const double y_eq = qv::round_to(*alpha * xe / denominator, 3);
        if (denominator == 0.0) {
            failed.fail(QStringLiteral("相平衡方程在操作线交点处分母为零，无法判断操作线位置"));
        } else if (!std::isfinite(y_eq)) {
            failed.fail(QStringLiteral("操作线交点处的相平衡值超出数值范围，无法计算"));
        } else if (ye >= y_eq) {
            failed.fail(QStringLiteral("操作线与相平衡线相交（R≤Rmin）"));
        }
    }
    // The stepping changes lines at the intersection, so it must lie within the column.
    if (intersection_ok && xd && xw && *xw < *xd && (xe < *xw || xe > *xd)) {
        failed.fail(QStringLiteral("操作线交点xe=") + qv::num_text(xe) +
                    QStringLiteral("不在塔底组成xw与塔顶组成xd之间"));
    }
    return failed;
}

QString check_report_text(const qv::CheckReport& report) {
    QString text = qv::kInfo + QStringLiteral("数据检查完成，存在以下问题：\n");
    for (const QString& line : report.lines(QString())) {
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace plate_by_plate
