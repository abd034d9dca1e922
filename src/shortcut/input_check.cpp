#include "shortcut/input_check.h"

#include "common/numbers.h"
#include "shortcut/jll_solution.h"

#include <optional>
#include <utility>

namespace shortcut {

namespace {

// A field's value when it holds a finite number (a plain pair keeps the check simple for the
// compiler's flow analysis).
struct Num {
    bool ok = false;
    double v = 0;
    explicit operator bool() const { return ok; }
    double operator*() const { return v; }
};

const QString kCheckHeading = QStringLiteral("ℹ️数据检查完成，结果如下：");

Num finite_value(const QString& text) {
    const std::optional<double> o = qv::to_finite(text);
    return o ? Num{true, *o} : Num{};
}

} // namespace

qv::CheckReport check_shortcut_input(const ShortcutCheckInput& in, CheckMode mode) {
    const Num xf = finite_value(in.xf);
    const Num xd = finite_value(in.xd);
    const Num xw = finite_value(in.xw);
    const Num alpha = finite_value(in.alpha);
    const Num q = finite_value(in.q);
    const Num rv = finite_value(in.rv);
    Num x = finite_value(in.jll_x);
    Num y = finite_value(in.jll_y);
    const bool manual = in.manual_y;
    const bool full = mode == CheckMode::Full;
    const auto fraction = [](const Num& v) { return 0 < *v && *v < 1; };

    // When the six inputs hold, the full check judges the Gilliland point and the minimum
    // reflux computed from them now, not what an older live update left in the fields.
    const bool inputs_hold = xf && xd && xw && alpha && q && rv && *xw < *xf && *xf < *xd &&
                             fraction(xf) && fraction(xd) && fraction(xw) && *rv > 1 &&
                             *alpha > 1 && *q < 100 && *q > -100;
    bool judge_x = full;
    Num rmin;
    if (full && inputs_hold) {
        JllSololution s;
        s.sec_init(*xf, *xd, *xw, *q, *rv, *alpha, -1, false);
        judge_x = false;
        try {
            s.cal_Nmin();
            s.cal_xq_yq();
            s.cal_Rmin();
            rmin = Num{true, s.rmin};
            s.cal_NT();
            x = Num{true, s.jll_X};
            judge_x = true;
            if (!manual) {
                y = Num{true, s.jll_Y};
            }
        } catch (const CalculationError&) {
            // The calculation reports this failure itself, after the check.
            if (!manual) {
                y = Num{};
            }
        }
    }

    // A value that is not finite counts as no number: nothing non-finite is calculated with.
    qv::CheckReport report;
    const std::pair<const Num*, QString> fields[] = {
        {&xf, QStringLiteral("进料组成")},  {&xd, QStringLiteral("塔顶组成")},
        {&xw, QStringLiteral("塔底组成")},  {&alpha, QStringLiteral("平均相对挥发度")},
        {&q, QStringLiteral("进料热状态")}, {&rv, QStringLiteral("R/Rmin")}};
    for (const auto& [v, name] : fields) {
        if (!*v) {
            report.fail(name + QStringLiteral("中含有非数字(或空)"));
        }
    }
    if (full && manual && !y) {
        report.fail(QStringLiteral("自定义吉利兰Y值中含有非数字(或空)"));
    }
    if (judge_x && !x) {
        report.fail(QStringLiteral("吉利兰X值中含有非数字(或空)"));
    }
    if (xf && xd && xw) {
        if (*xf <= *xw) {
            report.fail(QStringLiteral("轻组分xf不能小于等于xw"));
        }
        if (*xf >= *xd) {
            report.fail(QStringLiteral("轻组分xf不能大于等于xd"));
        }
        if (*xw >= *xd) {
            report.fail(QStringLiteral("轻组分xw不能大于等于xd"));
        }
    }
    if (xf && !fraction(xf)) {
        report.fail(QStringLiteral("进料组成要大于0小于1"));
    }
    if (xd && !fraction(xd)) {
        report.fail(QStringLiteral("塔顶组成要大于0小于1"));
    }
    if (xw && !fraction(xw)) {
        report.fail(QStringLiteral("塔底组成要大于0小于1"));
    }
    if (rv && *rv <= 1) {
        report.fail(QStringLiteral("R/Rmin要大于1"));
    }
    if (alpha && *alpha <= 1) {
        report.fail(QStringLiteral("相对挥发度要大于1"));
    }
    // A given ordinate of 1 leaves no stage count: (N - Nmin)/(N + 1) = 1 has no solution.
    if (full && manual && y && !(0.01 <= *y && *y < 1)) {
        report.fail(QStringLiteral("自定义吉利兰Y值超出范围，请检查参数设置"));
    }
    if (full && !manual && y && !(0.01 <= *y && *y <= 1)) {
        report.fail(QStringLiteral("计算出的吉利兰Y值超出范围，请检查参数设置"));
    }
    if (judge_x && x && !(0.01 <= *x && *x <= 1)) {
        report.fail(QStringLiteral("计算出的吉利兰X值超出范围，请检查参数设置"));
    }
    if (q && *q >= 100) {
        report.fail(QStringLiteral("进料热状态q过大"));
    }
    if (q && *q <= -100) {
        report.fail(QStringLiteral("进料热状态q过小"));
    }
    // A top composition at or below the pinch gives a minimum reflux that is not positive,
    // which can still put the Gilliland point in range and yield a meaningless stage count.
    if (rmin && !(*rmin > 0)) {
        report.fail(QStringLiteral("计算出的最小回流比Rmin不大于0(Rmin=") + qv::num_text(*rmin) +
                    QStringLiteral(")，塔顶组成xd应大于q线与平衡线交点的yq，请检查参数设置"));
    }

    return report;
}

QString check_report_text(const qv::CheckReport& report) {
    QString text = kCheckHeading + QLatin1Char('\n');
    if (report.passed()) {
        return text + QStringLiteral("       ✅基本数据合理\n");
    }
    for (const QString& line : report.lines(QString())) {
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace shortcut
