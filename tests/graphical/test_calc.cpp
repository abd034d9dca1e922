// The graphical method without widgets: cutting and standardising the VLE table, the input
// check with its numbered messages, the stepping on a small table, the distribution lines
// and the colour schemes.

#include "graphical/fig_cad_thread.h"
#include "graphical/fig_cal_solution.h"
#include "graphical/fig_color_manager.h"
#include "graphical/input_check.h"
#include "graphical/vle_table.h"

#include "common/numbers.h"

#include <QtTest>

using namespace graphical;

// PointList, CheckInput and FigPar serve as column types in the _data functions below. QtTest
// stores a column's values through Qt's meta-type system, so such a type has to be declared first.
// The macro specialises a template of Qt's and therefore has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(graphical::TextTable)
Q_DECLARE_METATYPE(graphical::PointList)
Q_DECLARE_METATYPE(graphical::CheckInput)
Q_DECLARE_METATYPE(graphical::FigPar)

namespace {

// "a,b,c|d,e,f" -> two rows; "~" stands for an empty cell.
TextTable table(const QString& rows_text) {
    TextTable t;
    // Splitting an empty string would give one empty part, so without this return "" would become
    // a table of one row with one empty cell and not a table without rows.
    if (rows_text.isEmpty()) {
        return t;
    }
    for (const QString& row : rows_text.split(QLatin1Char('|'))) {
        // The cells are not trimmed: blanks and tabs written in a row text reach the code under
        // test, which the blank-cell cases rely on.
        QStringList cells = row.split(QLatin1Char(','));
        for (QString& c : cells) {
            if (c == QLatin1String("~")) {
                c.clear();
            }
        }
        t.append(cells);
    }
    return t;
}

// Keeps the order given and drops nothing, so falling tables and repeated x values can be written
// as they are.
PointList pts(std::initializer_list<std::pair<double, double>> list) {
    PointList out;
    for (const auto& p : list) {
        out.push_back({p.first, p.second});
    }
    return out;
}

// An equilibrium curve with both end points, x rising in steps of 0.1 and y above the diagonal in
// between. The expected numbers of the worked example depend on these values.
const PointList kWorked = pts({{0, 0},
                               {0.1, 0.217},
                               {0.2, 0.385},
                               {0.3, 0.517},
                               {0.4, 0.625},
                               {0.5, 0.714},
                               {0.6, 0.789},
                               {0.7, 0.854},
                               {0.8, 0.909},
                               {0.9, 0.957},
                               {1, 1}});

FigPar worked_par(PointList data = kWorked) {
    FigPar p;
    p.xd = 0.9;
    p.xw = 0.1;
    p.equil_data = std::move(data);
    p.distill_k = 0.6;
    p.distill_b = 0.36;
    p.strip_k = 1.5;
    p.strip_b = -0.05;
    return p;
}

// Turns points into one text rounded to 4 places, so a whole list is compared at once and
// last-digit differences of the floating-point arithmetic do not matter.
QString four(const PointList& points) {
    QStringList parts;
    for (const VlePoint& p : points) {
        parts << QStringLiteral("(%1,%2)").arg(qv::num_text(qv::round_to(p.x, 4)),
                                               qv::num_text(qv::round_to(p.y, 4)));
    }
    return parts.join(QLatin1Char(' '));
}

// The numbers stay text, as the check does the parsing itself and its rules for blanks, signs and
// non-finite values can be tried.
CheckInput inputs(const QString& xd, const QString& xw, const QString& dk, const QString& db,
                  const QString& sk, const QString& sb, const QString& vle) {
    CheckInput in;
    in.xd = xd;
    in.xw = xw;
    in.distill_k = dk;
    in.distill_b = db;
    in.strip_k = sk;
    in.strip_b = sb;
    in.table = table(vle);
    return in;
}

// The nine inner columns of kWorked without (0, 0) and (1, 1), in the two-row form that table()
// reads: x first, then y.
const QString kGoodTable = QStringLiteral(
    "0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9|0.217,0.385,0.517,0.625,0.714,0.789,0.854,0.909,0.957");

} // namespace

// QtTest runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data, which supplies its rows. Renaming one of a pair without the other leaves
// the test without data.
class TestGraphicalCalc : public QObject {
    Q_OBJECT
private slots:
    void cut_table_data();
    void cut_table();
    void standardise_data();
    void standardise();
    void check_data();
    void check();
    void check_report_layout();
    void worked_example();
    void stepping_stops_data();
    void stepping_stops();
    void interpolation_edges();
    void distribution_lines();
    void stair_and_pdf_path();
    void stage_diagram_record();
    void colour_schemes();
};

void TestGraphicalCalc::cut_table_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("cut");
    QTest::newRow("trailing blanks") << "0.1,0.2,~,~|0.3,0.4,~,~"
                                     << "0.1,0.2|0.3,0.4";
    QTest::newRow("leading blanks") << "~,~,0.1,0.2|~, ,0.3,0.4"
                                    << "0.1,0.2|0.3,0.4";
    // A column is cut when it is blank in both rows; here the third is blank in the first row
    // alone, so it stays with its empty cell.
    QTest::newRow("one-row column stays") << "0.1,0.2,~|0.3,0.4,0.5"
                                          << "0.1,0.2,~|0.3,0.4,0.5";
    QTest::newRow("inner blank column stays") << "0.1,~,0.2|0.3,~,0.4"
                                              << "0.1,~,0.2|0.3,~,0.4";
    // The blank first column goes, but the blanks beside the numbers remain: cutting decides by
    // blankness and does not rewrite the cells it keeps.
    QTest::newRow("blanks around a number kept") << "~, 0.1\u3000,0.2|~,0.3,\t0.4"
                                                 << " 0.1\u3000,0.2|0.3,\t0.4";
    // With no column left the result has no rows at all, which is what table("") builds, and not
    // two empty rows.
    QTest::newRow("ideographic blanks only") << "\u3000,\t|  ,~"
                                             << "";
    QTest::newRow("no rows") << ""
                             << "";
}

void TestGraphicalCalc::cut_table() {
    QFETCH(QString, raw);
    QFETCH(QString, cut);
    QCOMPARE(process_table_data(table(raw)), table(cut));
}

// The cases fix when end columns are added: both rows have to run in the same direction, and an
// end is added unless the table already has it.
void TestGraphicalCalc::standardise_data() {
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<PointList>("points");
    QTest::newRow("rising") << "0.1,0.3,0.5|0.2,0.5,0.7"
                            << "0,0.1,0.3,0.5,1|0,0.2,0.5,0.7,1"
                            << pts({{0, 0}, {0.1, 0.2}, {0.3, 0.5}, {0.5, 0.7}, {1, 1}});
    // The ends are recognised by value, so "0.0" and "1.0" count as 0 and 1, get no second column
    // and keep their spelling.
    QTest::newRow("rising with its ends")
        << "0.0,0.5,1|0,0.7,1.0"
        << "0.0,0.5,1|0,0.7,1.0" << pts({{0, 0}, {0.5, 0.7}, {1, 1}});
    // An x of 0 alone is not the end point, since its y is 0.05. The added (0, 0) leaves two
    // points at x = 0, a vertical segment that the interpolation has to cope with.
    QTest::newRow("first y not 0") << "0,0.5,0.8|0.05,0.7,0.9"
                                   << "0,0,0.5,0.8,1|0,0.05,0.7,0.9,1"
                                   << pts({{0, 0}, {0, 0.05}, {0.5, 0.7}, {0.8, 0.9}, {1, 1}});
    QTest::newRow("falling") << "0.9,0.6,0.3|0.95,0.8,0.5"
                             << "1,0.9,0.6,0.3,0|1,0.95,0.8,0.5,0"
                             << pts({{1, 1}, {0.9, 0.95}, {0.6, 0.8}, {0.3, 0.5}, {0, 0}});
    QTest::newRow("rows disagree")
        << "0.1,0.3,0.5|0.7,0.5,0.2"
        << "0.1,0.3,0.5|0.7,0.5,0.2" << pts({{0.1, 0.7}, {0.3, 0.5}, {0.5, 0.2}});
    // x repeats in the first two columns, so the row does not count as rising and no ends are
    // added.
    QTest::newRow("equal neighbours")
        << "0.1,0.1,0.5|0.2,0.3,0.7"
        << "0.1,0.1,0.5|0.2,0.3,0.7" << pts({{0.1, 0.2}, {0.1, 0.3}, {0.5, 0.7}});
    // The fall from 0.3 to 0.25 in the fourth column does not change the direction: the table
    // still gets the ends of a rising one, and its columns are not sorted.
    QTest::newRow("first three decide")
        << "0.1,0.2,0.3,0.25|0.2,0.3,0.4,0.35"
        << "0,0.1,0.2,0.3,0.25,1|0,0.2,0.3,0.4,0.35,1"
        << pts({{0, 0}, {0.1, 0.2}, {0.2, 0.3}, {0.3, 0.4}, {0.25, 0.35}, {1, 1}});
    QTest::newRow("single column") << "0.5|0.7"
                                   << "0,0.5,1|0,0.7,1" << pts({{0, 0}, {0.5, 0.7}, {1, 1}});
    // The column with "a" stays in the text table but yields no point, so five of the six columns
    // are converted.
    QTest::newRow("non-number column passed over")
        << "0.1,a,0.5,0.7|0.2,0.4,0.7,0.8"
        << "0,0.1,a,0.5,0.7,1|0,0.2,0.4,0.7,0.8,1"
        << pts({{0, 0}, {0.1, 0.2}, {0.5, 0.7}, {0.7, 0.8}, {1, 1}});
}

void TestGraphicalCalc::standardise() {
    QFETCH(QString, cut);
    QFETCH(QString, standard);
    QFETCH(PointList, points);
    const TextTable s = standard_process(table(cut));
    QCOMPARE(s, table(standard));
    // The conversion is fed the real output of the step before, so the two are also tested as a
    // chain.
    QCOMPARE(convert_to_equilibrium_format(s), points);
}

void TestGraphicalCalc::check_data() {
    QTest::addColumn<CheckInput>("in");
    QTest::addColumn<QStringList>("failures");
    const QString ok = kGoodTable;
    // The messages come in field order, the table last. Two empty slopes are not also reported as
    // equal, and an empty table gives one message and not one per row.
    QTest::newRow("everything empty")
        << inputs("", "", "", "", "", "", "")
        << QStringList{"塔顶组成xd中含有非数字(或空)", "塔底组成xw中含有非数字(或空)",
                       "精馏线斜率中含有非数字(或空)", "精馏线截距中含有非数字(或空)",
                       "提馏线斜率中含有非数字(或空)", "提馏线截距中含有非数字(或空)",
                       "VLE数据为空白，请填入"};
    // The limits are compared as numbers: " 1e0 " is 1 and "-0" equals 0.
    QTest::newRow("xd 1, xw 0") << inputs(" 1e0 ", "-0", "0.6", "0.36", "1.5", "-0.05", ok)
                                << QStringList{"塔顶组成xd不能等于1", "塔顶组成xw不能等于O"};
    // 1e400 is beyond the range of a double and is refused like a written infinity.
    QTest::newRow("not finite fails the field's rule")
        << inputs("inf", "nan", "0.6", "-Infinity", "1.5", "1e400", ok)
        << QStringList{"塔顶组成xd中含有非数字(或空)", "塔底组成xw中含有非数字(或空)",
                       "精馏线截距中含有非数字(或空)", "提馏线截距中含有非数字(或空)"};
    QTest::newRow("equal slopes") << inputs("0.9", "0.1", "2", "0.36", "2.0", "-0.05", ok)
                                  << QStringList{"操作线斜率不能相等"};
    // Two columns are too few and the message comes twice for the two rows; three are enough, as a
    // later case passes with three.
    QTest::newRow("two columns") << inputs("0.9", "0.1", "0.6", "0.36", "1.5", "-0.05",
                                           "0.1,0.5|0.3,0.7")
                                 << QStringList{"VLE数据：数据点过少", "VLE数据：数据点过少"};
    // In the x row the empty cell is no number, 1.01 and nan fail the range rule, and the repeated
    // 0.2 is reported after the cells. In the y row the empty cell and the two blank ones are no
    // numbers, -0.01 is out of range, and the two equal blanks count as a repeat.
    QTest::newRow("table rules in row order, xw>=xd last")
        << inputs("0.5", "0.5", "0.6", "0.36", "1.5", "-0.05", "0.2,~,1.01,0.2,nan|0.3,~,-0.01, , ")
        << QStringList{"VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列",
                       "VLE中存在小于0或大于1的数据，注：0~1，不是百分比",
                       "VLE中存在小于0或大于1的数据，注：0~1，不是百分比",
                       "VLE数据：x或y数据行中含有重复值，请检查数据",
                       "VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列",
                       "VLE中存在小于0或大于1的数据，注：0~1，不是百分比",
                       "VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列",
                       "VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列",
                       "VLE数据：x或y数据行中含有重复值，请检查数据",
                       "轻组分xw不能大于等于xd"};
    // Repeats are found by comparing the text of the cells, so two spellings of one number pass.
    QTest::newRow("0.2 beside 0.20 is no duplicate")
        << inputs("0.9", "0.1", "0.6", "0.36", "1.5", "-0.05", "0.2,0.20,0.5|0.3,0.4,0.7")
        << QStringList{};
    // The lines cross at x = (0.72 + 0.2) / (2 - 0.2) = 0.511, y = 0.822, while the curve has
    // about 0.722 there. The crossing has to lie below the curve.
    QTest::newRow("lines cross above the curve")
        << inputs("0.9", "0.1", "0.2", "0.72", "2", "-0.2", ok)
        << QStringList{"操作线与相平衡线相交（R≤Rmin）"};
    // The crossing is at x = (0.5 - 0.36) / (0.6 - 0.5) = 1.4, where the curve has no value to
    // compare with.
    QTest::newRow("intersection outside the table")
        << inputs("0.9", "0.1", "0.6", "0.36", "0.5", "0.5", ok)
        << QStringList{"操作线数据或VLE数据有误，请核验"};
    QTest::newRow("worked example passes")
        << inputs("0.9", "0.1", "0.6", "0.36", "1.5", "-0.05", ok) << QStringList{};
}

void TestGraphicalCalc::check() {
    QFETCH(CheckInput, in);
    QFETCH(QStringList, failures);
    const CheckOutcome out = check_inputs(in);
    QCOMPARE(out.failures(), failures);
    // The points are kept whenever the pinch test ran: only with no earlier failure.
    const bool pinch_ran = failures.isEmpty() || failures.first().startsWith("操作线数据") ||
                           failures.first().startsWith("操作线与相平衡线");
    QCOMPARE(out.equalibru_data.has_value(), pinch_ran);
}

void TestGraphicalCalc::check_report_layout() {
    QCOMPARE(check_report_body({"a", "b"}),
             QStringLiteral(
                 "\nℹ️数据检查完成，存在以下问题：\n    ❌1.a\n    ❌2.b\n"));
}

void TestGraphicalCalc::worked_example() {
    // The reversed table has to give the same numbers, so the stepping may not depend on the
    // direction of the points.
    for (const bool falling : {false, true}) {
        PointList data = kWorked;
        if (falling) {
            std::reverse(data.begin(), data.end());
        }
        FigCalSolution s(worked_par(data));
        // xe and ye are ready after construction; the stages, the steps and complete() are checked
        // after fig_cal().
        QCOMPARE(qv::round_to(s.xe, 4), 0.4556);
        QCOMPARE(qv::round_to(s.ye, 4), 0.6333);
        QCOMPARE(s.fig_cal(), 9);
        QVERIFY(s.complete());
        QCOMPARE(s.distill_stages, 4);
        QCOMPARE(s.strip_stages, 5);
        // The first step looks up y = 0.9 on the curve: x = 0.7 + 0.1 * (0.9 - 0.854) / (0.909 -
        // 0.854) = 0.7836, and the line then gives y = 0.6 * 0.7836 + 0.36 = 0.8302. The fifth x,
        // 0.4251, is the first below xe = 0.4556, so the second line takes over from there. The
        // tenth, 0.0573, is the first below xw; it is the reboiler and is not among the 9 stages.
        QCOMPARE(four(s.theoretical_steps),
                 QStringLiteral("(0.7836,0.9) (0.6634,0.8302) (0.5587,0.758) (0.4789,0.6952) "
                                "(0.4251,0.6473) (0.3654,0.5876) (0.2857,0.4981) "
                                "(0.1962,0.3785) (0.1162,0.2442) (0.0573,0.1243)"));
        QCOMPARE(s.summary_line(),
                 QStringLiteral("理论板数(不包括再沸器)：9块,其中精馏段：4块,"
                                "提馏段(包括进料板、不包括再沸器)：5块;进料板在第5块"));
    }
}

void TestGraphicalCalc::stepping_stops_data() {
    QTest::addColumn<FigPar>("par");
    QTest::addColumn<QString>("reason_start");
    FigPar leaves = worked_par();
    leaves.distill_k = 0.2; // y(xd) = 0.54, steps climb above the table's range
    leaves.distill_b = 0.9;
    leaves.strip_k = 3;
    leaves.strip_b = -0.3;
    // The crossing at 1.2 / 2.8 = 0.4286 lies between xw and xd, so the stepping does start. But
    // 0.2x + 0.9 is over 1 for x above 0.5, and the curve ends at y = 1, so no x is found.
    QTest::newRow("line leaves the table") << leaves << "图解计算中断：第";
    FigPar pinch = worked_par(pts({{0, 0}, {0.5, 0.5}, {0.9, 0.9}, {1, 1}}));
    pinch.distill_k = 0.5;
    pinch.distill_b = 0.45; // through (0.9, 0.9) on the diagonal curve: no descent
    QTest::newRow("no descent") << pinch << "图解计算中断：第1级阶梯不再下降";
    FigPar above = worked_par();
    above.strip_b = -0.5;
    above.distill_b = 0.9; // xe = (0.9 + 0.5) / 0.9 > xd
    QTest::newRow("intersection above xd") << above << "图解计算中断：两操作线交点不在xw与xd之间";
    // The curve lies at most 0.00001 above the diagonal, so a step falls by about that much at
    // best. 500 steps cover some 0.005 of the way from 0.9 to 0.1. Both lines still pass through
    // their diagonal points and cross near 0.827, so the step limit is what ends the run.
    FigPar many = worked_par(pts({{0, 0}, {0.5, 0.50001}, {1, 1}}));
    many.distill_k = 1.0 - 1e-7;
    many.distill_b = 0.9 * 1e-7;
    many.strip_k = 1.00000001;
    many.strip_b = -0.1 * 1e-8;
    QTest::newRow("too many steps") << many << "图解计算中断：阶梯数超过500";
}

void TestGraphicalCalc::stepping_stops() {
    QFETCH(FigPar, par);
    QFETCH(QString, reason_start);
    FigCalSolution s(par);
    // A stopped run reports -1 in place of the stage count and leaves its reason in stop_reason.
    QCOMPARE(s.fig_cal(), -1);
    QVERIFY(!s.complete());
    QVERIFY2(s.stop_reason.startsWith(reason_start), qPrintable(s.stop_reason));
    QVERIFY(s.theoretical_steps.size() <= static_cast<std::size_t>(FigCalSolution::kMaxSteps));
}

void TestGraphicalCalc::interpolation_edges() {
    const PointList p = pts({{0, 0}, {0.5, 0.6}, {1, 1}});
    // A shared point is taken from the earlier segment; outside the range there is none.
    QCOMPARE(*FigCalSolution::fig_cal_x_from_phase_equilibrium_curve(p, 0.6), 0.5);
    QVERIFY(!FigCalSolution::fig_cal_x_from_phase_equilibrium_curve(p, 1.01));
    QVERIFY(!FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(p, -0.01));
    // A single point makes no segment, so there is no value even at that very x.
    QVERIFY(!FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(pts({{0.5, 0.5}}), 0.5));
    // A vertical first segment (the added end point beside x = 0) has no slope: the next
    // segment answers, and nothing divides by zero.
    const PointList v = pts({{0, 0}, {0, 0.05}, {0.5, 0.7}, {1, 1}});
    QCOMPARE(*FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(v, 0.0), 0.05);
    const PointList h = pts({{0, 0}, {0.9, 1}, {1, 1}});
    // y = 1 also lies on the flat second segment, where solving for x would divide by zero; the
    // earlier, sloping segment answers first.
    QCOMPARE(*FigCalSolution::fig_cal_x_from_phase_equilibrium_curve(h, 1.0), 0.9);
    // Here the flat segment is the only one. The test asks for a finite number without fixing
    // which x it is.
    QVERIFY(std::isfinite(
        *FigCalSolution::fig_cal_x_from_phase_equilibrium_curve(pts({{0.9, 1}, {1, 1}}), 1.0)));
    // Equal slopes have no intersection.
    FigPar par = worked_par();
    par.strip_k = par.distill_k;
    // The crossing divides by the difference of the slopes. The constructor throws at zero, so no
    // object with an unusable xe exists.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FigCalSolution{par});
}

void TestGraphicalCalc::distribution_lines() {
    FigCalSolution s(worked_par());
    // The entry at index 61 is the subscript for 61, so the list starts at 0 and a stage number
    // can be used as its index.
    QCOMPARE(s.subscript.size(), 62);
    QCOMPARE(s.subscript[61], QStringLiteral("₆₁"));
    QCOMPARE(subscript_text(10), QStringLiteral("₁₀"));
    s.fig_cal();
    const QStringList lines = s.build_distribution().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 11); // ten lines, each ending in a line feed
    QCOMPARE(lines[0], QStringLiteral("理论塔板1,(x₁,y₁)=(0.7836,0.9)"));
    // The feed stage is the one after the distill_stages stages, here 4 + 1 = 5.
    QCOMPARE(lines[4], QStringLiteral("理论塔板5(进料板),(x₅,y₅)=(0.4251,0.6473)"));
    QCOMPARE(lines[9], QStringLiteral("再沸器出口,(x₁₀,y₁₀)=(0.0573,0.1243)"));
    QCOMPARE(lines[10], QString());
    // No stripping stage: the last point is the reboiler even though it is the feed stage.
    s.theoretical_steps = pts({{0.5, 0.99996}, {0.00004, 0.123456}});
    s.distill_stages = 1;
    s.strip_stages = 0;
    // Rounding to 4 places turns 0.99996 into 1 and 0.00004 into 0, and such whole values are
    // written with one decimal, as 1.0 and 0.0. The fields are set by hand, so the text is built
    // from what they hold at the time of the call.
    QCOMPARE(s.build_distribution(),
             QStringLiteral("理论塔板1,(x₁,y₁)=(0.5,1.0)\n再沸器出口,(x₂,y₂)=(0.0,0.1235)\n"));
    s.distill_stages = 0;
    s.strip_stages = 1;
    QVERIFY(s.build_distribution().startsWith(QStringLiteral("理论塔板1(进料板),")));
}

void TestGraphicalCalc::stair_and_pdf_path() {
    const auto st = jieti_points(0.9, pts({{0.7, 0.88}, {0.5, 0.75}}));
    QCOMPARE(st.size(), std::size_t(5));
    // The stair starts on the diagonal at (xd, xd). A point adds a horizontal move to its x and a
    // vertical one to the y of the next point, the last one down to the diagonal. The y of the
    // first point, 0.88, is not used, as the first tread lies at xd. That makes 2n + 1 corners for
    // n points, and none for an empty list.
    const double want[5][2] = {{0.9, 0.9}, {0.7, 0.9}, {0.7, 0.75}, {0.5, 0.75}, {0.5, 0.5}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(st[i].x, want[i][0]);
        QCOMPARE(st[i].y, want[i][1]);
    }
    QCOMPARE(jieti_points(0.9, pts({{0.7, 0.88}})).size(), std::size_t(3));
    QVERIFY(jieti_points(0.9, {}).empty());
    // Only the ending of the file name is replaced, in either letter case; ".dxf" inside a folder
    // name stays. A name without the ending gets .pdf appended.
    QCOMPARE(pdf_path_for("/a/b.dxf.d/图解.dxf"), QStringLiteral("/a/b.dxf.d/图解.pdf"));
    QCOMPARE(pdf_path_for("/a/B.DXF"), QStringLiteral("/a/B.pdf"));
    QCOMPARE(pdf_path_for("/a/drawing"), QStringLiteral("/a/drawing.pdf"));
}

void TestGraphicalCalc::stage_diagram_record() {
    // The worker's whole drawing, computed without a CAD engine: the curve through the table
    // points in their order, the two operating lines to the intersection, then the stair,
    // each line in its colour.
    FigCalSolution s(worked_par());
    QCOMPARE(s.fig_cal(), 9);
    // Three different numbers, so that swapped colours show up in the comparisons below.
    const FigColors colors{11, 22, 33};
    const cad::Sketch sketch = fig_sketch(s, colors);
    const auto& e = sketch.entities();
    // 2n + 1 corners are joined by 2n segments: 10 steps give 20, and with the curve and the two
    // operating lines the sketch holds 23 entities.
    const std::size_t stair_segments = 2 * s.theoretical_steps.size();
    QCOMPARE(e.size(), 3 + stair_segments);

    QCOMPARE(int(e[0].kind), int(cad::SketchKind::Polyline));
    QCOMPARE(e[0].color, 0);
    QCOMPARE(e[0].points.size(), kWorked.size());
    for (std::size_t i = 0; i < kWorked.size(); ++i) {
        QCOMPARE(e[0].points[i].x, kWorked[i].x);
        QCOMPARE(e[0].points[i].y, kWorked[i].y);
    }
    // Exact comparison of doubles works because the sketch has to pass the coordinates on
    // unchanged.
    const auto is_line = [&](std::size_t i, double x1, double y1, double x2, double y2, int c) {
        return e[i].kind == cad::SketchKind::Line && e[i].a.x == x1 && e[i].a.y == y1 &&
               e[i].b.x == x2 && e[i].b.y == y2 && e[i].color == c && e[i].layer.isEmpty();
    };
    QVERIFY(is_line(1, s.xw, s.xw, s.xe, s.ye, 11));
    QVERIFY(is_line(2, s.xd, s.xd, s.xe, s.ye, 22));
    const auto stair = jieti_points(s.xd, s.theoretical_steps);
    for (std::size_t i = 0; i + 1 < stair.size(); ++i) {
        QVERIFY2(is_line(3 + i, stair[i].x, stair[i].y, stair[i + 1].x, stair[i + 1].y, 33),
                 qPrintable(QString::number(i)));
    }

    // Nothing to draw: an unfinished count, or a table of one point.
    FigCalSolution unfinished(worked_par());
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, fig_sketch(unfinished, colors));
    // A copy of the finished solution, so the count is complete and the one-point table is what
    // causes the error.
    FigCalSolution one_point = s;
    one_point.equil_data = pts({{0.5, 0.7}});
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, fig_sketch(one_point, colors));
}

void TestGraphicalCalc::colour_schemes() {
    FigColorManager m;
    QCOMPARE(m.get_available_schemes(), (QStringList{"default", "warm", "cool", "contrast"}));
    QCOMPARE(m.get_color("distill_line"), 3);
    QCOMPARE(m.get_color("strip_line"), 4);
    QCOMPARE(m.get_color("step_lines"), 2);
    QCOMPARE(m.get_color("equilibrium_curve"), 1);
    // Unnamed elements draw from one rotation 1..6.
    QList<int> rotation;
    for (int i = 0; i < 7; ++i) {
        rotation << m.get_color(i % 2 ? "diagonal_line" : "anything");
    }
    // The count starts at 1 although four named colours were read before, so those do not advance
    // it. The two names asked for in turn share it, and after 6 it begins again.
    QCOMPARE(rotation, (QList<int>{1, 2, 3, 4, 5, 6, 1}));
    // A failed change reports false and leaves the current scheme in place.
    QVERIFY(!m.set_scheme("none"));
    QCOMPARE(m.current_scheme(), QStringLiteral("default"));
    QVERIFY(m.auto_select_scheme("print"));
    QCOMPARE(m.current_scheme(), QStringLiteral("contrast"));
    QCOMPARE(m.get_color_info("diagonal_line").name, QStringLiteral("白色/黑色"));
    // An unknown purpose still succeeds and falls back to the default scheme.
    QVERIFY(m.auto_select_scheme("unknown"));
    QCOMPARE(m.current_scheme(), QStringLiteral("default"));
    m.auto_select_scheme("colorful");
    // Repeating the selection replaces the generated scheme; its name is not listed twice.
    m.auto_select_scheme("colorful");
    QCOMPARE(m.get_available_schemes().count("auto_colorful"), 1);
    QCOMPARE(m.get_available_schemes().last(), QStringLiteral("auto_colorful"));
    QSet<int> colours;
    for (const auto& e : m.scheme("auto_colorful")) {
        QVERIFY(e.second >= 1 && e.second <= 6);
        colours.insert(e.second);
    }
    // Five different colours out of the six possible, so drawing them at random with repeats would
    // not do.
    QCOMPARE(colours.size(), 5);
    // Reusing a name replaces that scheme's colours but keeps its place in the list. Code 8 then
    // gets a name made from its number.
    m.add_custom_scheme("default", {{"step_lines", 8}});
    QCOMPARE(m.get_available_schemes().first(), QStringLiteral("default"));
    QVERIFY(m.set_scheme("default"));
    const auto info = m.get_color_info("step_lines");
    QCOMPARE(info.code, 8);
    QCOMPARE(info.name, QStringLiteral("颜色8"));
}

// Runs the tests without creating an application object. As the Q_OBJECT class is defined in a
// source file, the generated moc file has to be included after it.
QTEST_APPLESS_MAIN(TestGraphicalCalc)
#include "test_calc.moc"
