#include "condition_diagram/input_check.h"

#include "common/numbers.h"
#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/rooms.h"
#include "condition_diagram/rules.h"
#include "condition_diagram/tables.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace condition_diagram {

namespace {

// A field value as the check uses it: the text's number when it is a finite one.
std::optional<double> field(const QString& text) {
    return qv::to_finite(text);
}

// A tray number as the drawing reads it: blanks around, an optional sign, ASCII digits.
std::optional<long long> whole_item(const QString& item) {
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = item.trimmed();
    if (!re.match(t).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return v;
}

// Whether the joined hole text is a number. A numeral without an exponent (digits, perhaps a
// sign and a point) is a finite value whatever its length, even where its nearest double
// overflows, as the joined list of every tray of a tall column does; letters in a text that
// is_number accepts come only from an exponent or the words inf, infinity and nan, and those
// count as numbers only when finite.
bool is_joined_number(const QString& joined) {
    if (field(joined)) {
        return true;
    }
    if (!qv::is_number(joined)) {
        return false;
    }
    return std::none_of(joined.begin(), joined.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

bool has_duplicates(const QStringList& lst) {
    return QSet<QString>(lst.begin(), lst.end()).size() < lst.size();
}

// The flange's outside diameter of a nominal diameter; nullopt where the flange table has no
// row (a rule of its own reports that).
std::optional<double> flange_width(const std::optional<double>& dn) {
    if (!dn) {
        return std::nullopt;
    }
    const auto flange = falan_sheet(*dn);
    if (!flange) {
        return std::nullopt;
    }
    return flange->first;
}

// Whether the hole list puts a manhole into a manhole spacing: a tray other than the feed
// tray, whose own spacing is the feed spacing, and one that has a spacing above it.
bool lists_manhole_spacing(const QStringList& items, int NP, int NF) {
    return std::any_of(items.begin(), items.end(), [NP, NF](const QString& item) {
        const auto v = whole_item(item);
        return v && *v != NF && *v >= 2 && *v <= NP + 1;
    });
}

} // namespace

CheckResult check_inputs(const CheckInput& in) {
    CheckResult r;
    auto fail = [&r](const QString& m) { r.fail(m); };

    const auto HT = field(in.HT);
    const auto HD = field(in.HD);
    const auto HB = field(in.HB);
    const auto H2 = field(in.H2);
    QString joined = in.RK_FBU;
    joined.remove(QLatin1Char(',')).remove(QStringLiteral("，"));
    const bool list_ok = is_joined_number(joined);
    const QStringList items = hole_items(in.RK_FBU);
    std::array<std::optional<double>, 5> DO, Th;
    for (int k = 0; k < 5; ++k) {
        DO[k] = field(in.DO[k]);
        Th[k] = field(in.Th[k]);
    }

    if (!HT) {
        fail(QStringLiteral("塔板间距HT中含有非数字(或空)"));
    }
    if (!HD) {
        fail(QStringLiteral("塔顶空间HD中含有非数字(或空)"));
    }
    if (!HB) {
        fail(QStringLiteral("塔底空间HB中含有非数字(或空)"));
    }
    if (!H2) {
        fail(QStringLiteral("裙座高度H2中含有非数字(或空)"));
    }
    if (!list_ok) {
        fail(QStringLiteral("人孔/手孔分布中含有除','的非数字(或空)"));
    }
    for (int k = 0; k < 5; ++k) {
        if (!DO[k]) {
            fail(QStringLiteral("接管N%1外径中含有非数字(或空)").arg(k + 1));
        }
        if (!Th[k]) {
            fail(QStringLiteral("接管N%1壁厚中含有非数字(或空)").arg(k + 1));
        }
    }
    if (HT && *HT <= 90) {
        fail(QStringLiteral("塔板间距HT过小，注：软件中长度单位均为mm"));
    }
    if (HD && *HD <= 100) {
        fail(QStringLiteral("塔顶空间HD过小，注：软件中长度单位均为mm"));
    }
    if (HB && *HB <= 100) {
        fail(QStringLiteral("塔底空间HB过小，注：软件中长度单位均为mm"));
    }
    if (H2 && *H2 <= 100) {
        fail(QStringLiteral("裙座高度H2过小，注：软件中长度单位均为mm"));
    }
    if (HT && in.HF < *HT) {
        fail(QStringLiteral("进料口板间距HF不能小于塔板间距HT"));
    }
    if (list_ok) {
        if (items.size() != in.NR) {
            fail(QStringLiteral("人孔/手孔分布的塔板序号数与人孔/手孔数NR不一致"));
        }
        if (!items.contains(QString::number(in.NF))) {
            fail(QStringLiteral("进料板处必须开人孔/手孔，孔的塔板分布序号需包括进料板序号NF"));
        }
        if (items.contains(QStringLiteral("1"))) {
            fail(QStringLiteral("第1块板通常不设人孔，孔的塔板分布序号不能包含：1，建议修改到：2"));
        }
        if (has_duplicates(items)) {
            fail(QStringLiteral("人孔/手孔分布的塔板序号数中含有重复值"));
        }
    }
    if (HT && in.HR < *HT) {
        fail(QStringLiteral("设置人孔/手孔处板间距HR不能小于塔板间距HT"));
    }
    if (in.NP < in.NF) {
        fail(QStringLiteral("进料板的位置NF不能大于实际塔板数NP"));
    }
    for (int k = 0; k < 5; ++k) {
        if (DO[k] && Th[k] && *Th[k] > *DO[k] / 2) {
            fail(QStringLiteral("接管N%1的壁厚不能大于外半径").arg(k + 1));
        }
    }

    // Rules the drawing needs beyond those above: tray numbers it can read and place, a
    // flange for every nozzle, and nozzles that fit the head or shell they sit on.
    if (list_ok) {
        bool all_whole = true;
        bool in_range = true;
        for (const QString& item : items) {
            const auto v = whole_item(item);
            if (!v) {
                all_whole = false;
            } else if (*v < 1 || *v > in.NP) {
                in_range = false;
            }
        }
        if (!all_whole) {
            fail(QStringLiteral("人孔/手孔分布的塔板序号必须为整数"));
        }
        if (!in_range) {
            fail(QStringLiteral("人孔/手孔分布的塔板序号不能小于1或大于实际塔板数NP"));
        }
    }
    for (int k = 0; k < 5; ++k) {
        const auto dn = qv::to_finite(in.DN[k]);
        if (!dn || !has_flange_row(*dn)) {
            fail(QStringLiteral("接管N%1的公称直径没有对应的标准法兰，公称直径不能大于1000")
                     .arg(k + 1));
        }
    }
    // N1 leaves the bottom head through a bend of radius D/4 at most; N4 stands on the top head;
    // N2, N3 and N5 sit on the shell.
    if (DO[0] && *DO[0] >= in.D / 2) {
        fail(QStringLiteral("接管N1的外径必须小于塔直径的一半"));
    }
    for (int k = 1; k < 5; ++k) {
        if (DO[k] && *DO[k] >= in.D) {
            fail(QStringLiteral("接管N%1的外径必须小于塔直径D").arg(k + 1));
        }
    }
    // A pipe needs a wall and an outside diameter; zero or less draws no pipe at all.
    for (int k = 0; k < 5; ++k) {
        if ((DO[k] && *DO[k] <= 0) || (Th[k] && *Th[k] <= 0)) {
            fail(QStringLiteral("接管N%1的外径和壁厚必须大于0").arg(k + 1));
        }
    }
    // The drawing puts a manhole or handhole halfway down each of these spaces.
    const double hole_room = in.DR + kManholeClearance;
    const QString wider = QStringLiteral("须大于人孔/手孔直径DR加%1mm，即大于%2mm")
                              .arg(kManholeClearance)
                              .arg(hole_room);
    if (list_ok && lists_manhole_spacing(items, in.NP, in.NF) && in.HR <= hole_room) {
        fail(QStringLiteral("设置人孔/手孔处板间距HR过小，") + wider);
    }
    const bool feed_spacing = in.NF >= 2 && in.NF <= in.NP + 1;
    if (feed_spacing && in.HF <= hole_room) {
        fail(QStringLiteral("进料口板间距HF过小，") + wider);
    }
    if (HD && *HD <= hole_room) {
        fail(QStringLiteral("塔顶空间HD过小，") + wider);
    }
    if (HB && *HB <= hole_room) {
        fail(QStringLiteral("塔底空间HB过小，") + wider);
    }
    // The skirt's opening, a circle of the same diameter in the skirt.
    if (H2 && *H2 <= hole_room) {
        fail(QStringLiteral("裙座高度H2过小，") + wider);
    }
    // Across the column, every circle stands between the downcomers.
    if (in.DR > largest_hole(in.D)) {
        fail(QStringLiteral("人孔/手孔直径DR过大，降液管之间容不下，塔直径D为%1mm时DR须不大于%2mm")
                 .arg(in.D)
                 .arg(largest_hole(in.D)));
    }
    // And the nozzles of the top and bottom spaces at their fixed fractions of the space.
    const auto n3_flange = flange_width(qv::to_finite(in.DN[2]));
    if (HD && n3_flange && *HD < least_top_space(*n3_flange)) {
        fail(QStringLiteral("塔顶空间HD过小，容不下接管T2、N3的法兰及管口号，须不小于%1mm")
                 .arg(least_top_space(*n3_flange)));
    }
    const auto n5_flange = flange_width(qv::to_finite(in.DN[4]));
    if (HB && n5_flange && *HB < least_bottom_space(*n5_flange)) {
        fail(QStringLiteral("塔底空间HB过小，容不下接管T1、L1、N5的法兰及管口号，须不小于%1mm")
                 .arg(least_bottom_space(*n5_flange)));
    }
    const auto n2_flange = flange_width(qv::to_finite(in.DN[1]));
    if (feed_spacing && n2_flange && in.HF < least_feed_spacing(*n2_flange)) {
        fail(QStringLiteral("进料口板间距HF过小，容不下接管N2的法兰，须不小于%1mm")
                 .arg(least_feed_spacing(*n2_flange)));
    }
    // The skirt holds the bottom head, N1's outlet (the drawing's usual route, else a shorter
    // drop down to a standard elbow), N1's flange clear of the base and the anchor bolts, and
    // the opening with its label, each kSkirtClearance clear of the others.
    const auto n1_dn = qv::to_finite(in.DN[0]);
    const auto n1_flange = flange_width(n1_dn);
    // (A manhole too wide for the column has a rule of its own.)
    if (H2 && DO[0] && Th[0] && n1_flange && *DO[0] > 0 && *DO[0] < in.D / 2 && in.D > 0 &&
        in.DR > 0 && in.DR <= largest_hole(in.D)) {
        const double least =
            least_skirt_height(in.D, standard_head(static_cast<int>(in.D)).first, *DO[0], *Th[0],
                               *n1_dn, in.DR, skirt_opening_label(in.NR));
        if (*H2 < least) {
            fail(QStringLiteral(
                     "裙座高度H2过小，容不下下封头、塔釜出料接管N1及其法兰和裙座开孔，须不小于%1mm")
                     .arg(least));
        }
    }

    bool all_default = true;
    for (const QString& dn : in.DN) {
        all_default = all_default && dn == QLatin1String("10");
    }
    if (all_default) {
        r.prompt =
            QStringLiteral("    ⚠️提示：接管的公称直径均为默认值,请确认");
    }
    return r;
}

QString check_report_text(const CheckResult& result, const QString& stamp) {
    qv::CheckReport report;
    for (const QString& m : result.failures()) {
        report.fail(m);
    }
    QString text = stamp + QLatin1Char('\n') +
                   QStringLiteral("ℹ️数据检查完成,结果如下：") + QLatin1Char('\n');
    for (const QString& line : report.lines(QStringLiteral("数据合理"), 7)) {
        text += line + QLatin1Char('\n');
    }
    return text + result.prompt;
}

} // namespace condition_diagram
