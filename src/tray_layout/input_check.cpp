/*
 * Parses the form's texts once, then runs a fixed list of rules over the results and gathers a
 * message for each broken one, so the user sees all failures together. Format rules come first,
 * then pitch against hole diameter, then lower bounds. A text that is no number is an empty
 * optional, which the later rules skip. The messages then go through check_report_text to become
 * the text shown.
 */
#include "tray_layout/input_check.h"

#include "common/board.h"
#include "common/numbers.h"
#include "tray_layout/drawing/tray_records.h"

#include <optional>

namespace tray_layout {

namespace {

const QString kNotANumber = QStringLiteral("中含有非数字(或空)");
const QString kTooSmall = QStringLiteral("过小，注：软件中长度单位均为mm");

} // namespace

qv::CheckReport check_tray_input(const TrayCheckInput& in) {
    const std::optional<double> d0 = qv::to_finite(in.d0);
    const std::optional<double> t = qv::to_finite(in.t);
    const std::optional<double> tb = qv::to_finite(in.t_base);
    const std::optional<double> hh = qv::to_finite(in.h_height);
    const std::optional<double> Wc = qv::to_finite(in.Wc);
    const std::optional<double> Ws = qv::to_finite(in.Ws);
    const std::optional<double> Ws2 = qv::to_finite(in.Ws2);
    const std::optional<double> lw = qv::to_finite(in.lw);
    const std::optional<double> Wd = qv::to_finite(in.Wd);
    const bool equilateral =
        in.arrangement == kRegularStaggered || in.arrangement == kRegularInline;
    const bool isosceles = in.arrangement == kIsoscelesStaggered;

    qv::CheckReport failed;
    // Captures the report by reference and never stops early, so one value can fail twice: t = 0.5
    // with d0 = 0.6 breaks both the pitch rule and the lower bound.
    auto rule = [&failed](bool fails, const QString& message) {
        if (fails) {
            failed.fail(message);
        }
    };
    rule(!d0, QStringLiteral("孔径d0") + kNotANumber);
    // A missing pitch or triangle size counts only for the arrangement that uses it.
    rule(!t && equilateral, QStringLiteral("孔心距t") + kNotANumber);
    rule(!tb && isosceles, QStringLiteral("等腰三角形底边长t'") + kNotANumber);
    rule(!hh && isosceles, QStringLiteral("等腰三角形高h'") + kNotANumber);
    rule(!Wc, QStringLiteral("无效区宽度Wc") + kNotANumber);
    rule(!Ws, QStringLiteral("溢流堰前安定区宽度Ws") + kNotANumber);
    rule(!Ws2, QStringLiteral("进口堰后安定区宽度Ws'") + kNotANumber);
    rule(!lw, QStringLiteral("堰长lw") + kNotANumber);
    rule(!Wd, QStringLiteral("降液管宽度Wd") + kNotANumber);
    // The presence tests must stand before the dereferences. Equality fails too, since holes
    // spaced by their own diameter would touch.
    rule(d0 && t && *d0 >= *t, QStringLiteral("孔中心距t不能小于等于孔直径d0"));
    rule(d0 && tb && *d0 >= *tb, QStringLiteral("等腰三角形底边长t'不能小于等于孔直径d0"));
    // The bounds are inclusive, so exactly 1 fails. They catch lengths typed in metres, such as
    // 0.05 for 50 mm.
    rule(Wc && *Wc <= 1, QStringLiteral("无效区宽度Wc") + kTooSmall);
    rule(Ws && *Ws <= 1, QStringLiteral("安定区宽度Ws") + kTooSmall);
    rule(lw && *lw <= 1, QStringLiteral("堰长lw") + kTooSmall);
    rule(Wd && *Wd <= 1, QStringLiteral("降液宽度Wd") + kTooSmall);
    rule(hh && *hh <= 1, QStringLiteral("等腰三角形高h'") + kTooSmall);
    rule(tb && *tb <= 1, QStringLiteral("等腰三角形底边长t'") + kTooSmall);
    rule(t && *t <= 1, QStringLiteral("孔中心距t") + kTooSmall);
    rule(d0 && *d0 <= 0.1, QStringLiteral("孔径d0") + kTooSmall);
    return failed;
}

QString check_report_text(const QStringList& failures) {
    // The bare messages are put back into a report so that its lines() does the numbering.
    qv::CheckReport report;
    for (const QString& f : failures) {
        report.fail(f);
    }
    QString text = QStringLiteral("ℹ️数据检查完成,结果如下：\n");
    if (report.passed()) {
        text += QStringLiteral("       ") + qv::kDone + QStringLiteral("数据合理\n");
    } else {
        for (const QString& line : report.lines(QString())) {
            text += line + QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace tray_layout
