/*
 * Judges the form's texts and gathers every broken rule into one outcome, so the user sees all
 * problems in one report. Single fields come first, then the table row by row, then comparisons
 * between values. The test against the equilibrium curve runs last and only on input with no
 * failure so far, because it computes with those numbers. The points it standardises leave with
 * the outcome for the stage count, and check_report_body later turns the collected messages into
 * board text.
 */
#include "graphical/input_check.h"

#include "graphical/fig_cal_solution.h"

#include "common/numbers.h"

#include <QSet>

#include <cmath>

namespace graphical {

// Texts are compared, not values, so "0.5" and "0.50" count as different. An empty list or a
// single element gives false.
bool has_duplicates_except(const QStringList& lst, const QString& exclude_element) {
    QSet<QString> seen;
    for (const QString& e : lst) {
        if (e == exclude_element) {
            continue;
        }
        if (seen.contains(e)) {
            return true;
        }
        seen.insert(e);
    }
    return false;
}

CheckOutcome check_inputs(const CheckInput& in) {
    CheckOutcome out;
    // A field is accepted only with a finite value: nothing non-finite reaches the stepping.
    const auto xd = qv::to_finite(in.xd);
    const auto xw = qv::to_finite(in.xw);
    const auto dk = qv::to_finite(in.distill_k);
    const auto db = qv::to_finite(in.distill_b);
    const auto sk = qv::to_finite(in.strip_k);
    const auto sb = qv::to_finite(in.strip_b);

    if (!xd) {
        out.fail(QStringLiteral("塔顶组成xd中含有非数字(或空)"));
    } else if (*xd == 1.0) {
        out.fail(QStringLiteral("塔顶组成xd不能等于1"));
    }
    if (xw && *xw == 0.0) {
        out.fail(QStringLiteral("塔顶组成xw不能等于O"));
    }
    if (!xw) {
        out.fail(QStringLiteral("塔底组成xw中含有非数字(或空)"));
    }
    if (!dk) {
        out.fail(QStringLiteral("精馏线斜率中含有非数字(或空)"));
    }
    if (!db) {
        out.fail(QStringLiteral("精馏线截距中含有非数字(或空)"));
    }
    if (!sk) {
        out.fail(QStringLiteral("提馏线斜率中含有非数字(或空)"));
    }
    if (!sb) {
        out.fail(QStringLiteral("提馏线截距中含有非数字(或空)"));
    }
    // The crossing point below divides by sk - dk, so equal slopes would leave no point to test.
    if (dk && sk && *dk == *sk) {
        out.fail(QStringLiteral("操作线斜率不能相等"));
    }

    const TextTable processed = process_table_data(in.table);
    if (processed.isEmpty()) {
        out.fail(QStringLiteral("VLE数据为空白，请填入"));
    }
    // Messages are added per row and per cell, so one rule can appear several times in the report.
    for (const QStringList& row : processed) {
        if (row.size() <= 2) {
            out.fail(QStringLiteral("VLE数据：数据点过少"));
        }
        for (const QString& cell : row) {
            if (!qv::is_number(cell)) {
                out.fail(
                    QStringLiteral("VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列"));
                continue;
            }
            // The negated range also turns away NaN, for which both comparisons are false.
            const double v = *qv::to_number(cell);
            if (!(v >= 0.0 && v <= 1.0)) {
                out.fail(QStringLiteral("VLE中存在小于0或大于1的数据，注：0~1，不是百分比"));
            }
        }
        if (has_duplicates_except(row)) {
            out.fail(QStringLiteral("VLE数据：x或y数据行中含有重复值，请检查数据"));
        }
    }
    if (xd && xw && *xw >= *xd) {
        out.fail(QStringLiteral("轻组分xw不能大于等于xd"));
    }

    // The operating lines cross where dk*x + db = sk*x + sb. With dk 0.7, db 0.28, sk 1.3 and sb
    // -0.015, xe is 0.295 / 0.6, rounded to 0.492, and ye is 0.6244, rounded to 0.624. The point
    // must lie below the curve: a rounded curve value of 0.700 passes, while 0.624 fails, since
    // touching counts as crossing.
    if (dk && db && sk && sb && out.passed()) {
        const double xe = qv::round_to((*db - *sb) / (*sk - *dk), 3);
        const double ye = qv::round_to(*dk * xe + *db, 3);
        out.equalibru_data = convert_to_equilibrium_format(standard_process(processed));
        const auto y_eq =
            FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(*out.equalibru_data, xe);
        if (!y_eq || !std::isfinite(xe) || !std::isfinite(ye)) {
            out.fail(QStringLiteral("操作线数据或VLE数据有误，请核验"));
        } else if (ye >= qv::round_to(*y_eq, 3)) {
            out.fail(QStringLiteral("操作线与相平衡线相交（R≤Rmin）"));
        }
    }
    return out;
}

// The messages go through a fresh CheckReport so that its lines() does the numbering.
QString check_report_body(const QStringList& failures) {
    qv::CheckReport report;
    for (const QString& message : failures) {
        report.fail(message);
    }
    QString text =
        QStringLiteral("\n") + qv::kInfo + QStringLiteral("数据检查完成，存在以下问题：\n");
    for (const QString& line : report.lines(QString())) {
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace graphical
