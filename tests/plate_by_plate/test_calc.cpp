// The stepping calculation and the input check of the plate-by-plate tab, without widgets.
#include "plate_by_plate/cal_solution.h"
#include "plate_by_plate/input_check.h"
#include "plate_by_plate/stair_chart.h"

#include <QtTest>

using plate_by_plate::CalSolution;

namespace {

// Solves the shared example. The arguments are xf, xd, xw, α, then slope and intercept of the
// rectifying line and of the stripping line. The two lines meet at x = (-0.02-0.38)/(0.6-1.4) =
// 0.5. Only xw can be varied, because it just decides where the stepping stops and leaves the
// earlier stages as they are.
CalSolution worked(double xw = 0.05) {
    return CalSolution(0.5, 0.95, xw, 2.5, 0.6, 0.38, 1.4, -0.02);
}

// The step text as one entry per stage (each entry starts with its "第n块板").
QStringList entries(const QString& text) {
    // Each stage's text starts with a newline and "第", so splitting there leaves an empty first
    // part, which SkipEmptyParts drops. Without that, every index used by the tests would shift by
    // one. The closing sentence about the plate count starts with a different character, so it
    // stays attached to the last stage's entry.
    QStringList out = text.split(QStringLiteral("\n第"), Qt::SkipEmptyParts);
    for (QString& e : out) {
        // The split removes the separator, so the leading character is put back to let tests
        // compare whole sentences. The newline that ends each entry remains.
        e.prepend(QStringLiteral("第"));
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table of rows for the slot with the same name, which then runs once per row.
// Renaming one of a pair without the other breaks that link.
class TestCalc : public QObject {
    Q_OBJECT
private slots:
    void subscripts();
    void worked_example();
    void last_stage_exactly_xw();
    void stage_equal_to_xe_is_not_feed();
    void feed_at_first_stage();
    void signs_and_number_texts();
    void sixty_one_stages_complete();
    void past_sixty_one_stages();
    void stops_data();
    void stops();
    void check_data();
    void check();
    void chart_series_data();
    void chart_series();
    void chart_lines();
    void chart_png_data();
    void chart_png();
    void chart_look();
};

void TestCalc::subscripts() {
    using plate_by_plate::stage_subscript;
    using plate_by_plate::subscript;
    // Joining the table into one string checks content, order and entry count in a single
    // comparison, since a missing or additional entry changes the text.
    QStringList table;
    for (const QString& entry : subscript) {
        table << entry;
    }
    QCOMPARE(
        table.join(QLatin1Char(',')).toUtf8(),
        QByteArray(
            "₀,₁,₂,₃,₄,₅,₆,₇,₈,₉,₁₀,₁₁,₁₂,₁₃,₁₄,₁₅,₁₆,₁₇,₁₈,₁₉,₂₀,₂₁,₂₂,₂₃,₂₄,₂₅,₂₆,₂₇,₂₈,"
            "₂₉,₃₀,₃₁,₃₂,₃₃,₃₄,₃₅,₃₆,₃₇,₃₈,₃₉,₄₀,₄₁,₄₂,₄₃,₄₄,₄₅,₄₆,₄₇,₄₈,₄₉,₅₀,₅₁,₅₂,₅₃,₅₄,₅₅,₅₆,"
            "₅₇,₅₈,₅₉,₆₀,₆₁"));
    // Within the table, function and table must agree for each number from 0 to 61.
    for (int n = 0; n < 62; ++n) {
        QCOMPARE(stage_subscript(n), subscript[static_cast<std::size_t>(n)]);
    }
    // Above 61 there is no table entry to return, yet the text must continue in the same style up
    // to the stage limit. A negative number gives the subscript zero.
    QCOMPARE(stage_subscript(62), QStringLiteral("₆₂"));
    QCOMPARE(stage_subscript(100), QStringLiteral("₁₀₀"));
    QCOMPARE(stage_subscript(120), QStringLiteral("₁₂₀"));
    QCOMPARE(stage_subscript(plate_by_plate::kMaxStages), QStringLiteral("₅₀₀"));
    QCOMPARE(stage_subscript(-3), QStringLiteral("₀"));
}

void TestCalc::worked_example() {
    CalSolution s = worked();
    QCOMPARE(s.xe, 0.5);
    QCOMPARE(s.ye, 0.68);
    // cal() fills the stage counts, the steps and the text, so it has to run before they are read,
    // while xe and ye are already available after construction. The return value excludes the
    // reboiler: 13 stages are stepped and 12 are returned.
    const int total = s.cal();
    QVERIFY(s.complete());
    QCOMPARE(total, 12);
    // Stage 6 is the first with x below xe (0.4975 < 0.5), so it is the feed plate and five plates
    // lie above it. The feed plate counts as stripping: 12 - 5 = 7.
    QCOMPARE(s.distill_stages, 5);
    QCOMPARE(s.strip_stages, 7);
    // Pairs are (x, y) per stage, and each stage continues from the rounded values of the one
    // before. For stage 2, y = 0.6×0.8837+0.38 = 0.91022, kept as 0.9102, then x =
    // 0.9102/(2.5-1.5×0.9102) = 0.80215, kept as 0.8022. Carrying full precision instead would
    // alter later digits and could move a stage across a limit.
    const std::vector<std::pair<double, double>> expected = {
        {0.8837, 0.95},   {0.8022, 0.9102}, {0.713, 0.8613},  {0.627, 0.8078},  {0.5537, 0.7562},
        {0.4975, 0.7122}, {0.4555, 0.6765}, {0.3926, 0.6177}, {0.3105, 0.5296}, {0.2208, 0.4147},
        {0.1399, 0.2891}, {0.0787, 0.1759}, {0.0381, 0.0902}};
    // Vectors are compared with plain ==, without the tolerance QCOMPARE gives to single doubles,
    // so the stored steps must equal these four-decimal literals exactly.
    QCOMPARE(s.theoretical_steps, expected);

    QCOMPARE(plate_by_plate::summary_line(s, total),
             QStringLiteral("理论板数(不包括再沸器)：12块,其中精馏段：5块,提馏段(包括进料板、不包括"
                            "再沸器)：7块;进料板在第6块"));
    QVERIFY(s.cal_text.startsWith(QLatin1Char('\n')));
    const QStringList e = entries(s.cal_text);
    QCOMPARE(e.size(), 13);
    QCOMPARE(e[0], QStringLiteral("第1块板，y₁=xd=0.95;代入相平衡方程求x₁:0.95=2.5x₁/(1+(2.5-1)x₁)"
                                  "⇒x₁=0.8837。\n"));
    QCOMPARE(e[1], QStringLiteral("第2块板，带入精馏线，y₂=0.6x₂+0.38=0.6×0.8837+0.38=0.9102;"
                                  "代入相平衡方程求x₂:0.9102=2.5x₂/(1+(2.5-1)x₂)⇒x₂=0.8022。\n"));
    // The feed plate is still computed with the rectifying line. The change to the stripping line
    // takes effect from the following stage, as the next entry shows.
    QCOMPARE(e[5], QStringLiteral("第6块板，带入精馏线，y₆=0.6x₆+0.38=0.6×0.5537+0.38=0.7122;"
                                  "代入相平衡方程求x₆:0.7122=2.5x₆/(1+(2.5-1)x₆)⇒x₆=0.4975<0.5"
                                  "(操作线交点x坐标)，该板为进料板。\n"));
    QCOMPARE(e[6], QStringLiteral("第7块板，带入提馏线，y₇=1.4x₇-0.02=1.4×0.4975-0.02=0.6765;"
                                  "代入相平衡方程求x₇:0.6765=2.5x₇/(1+(2.5-1)x₇)⇒x₇=0.4555。\n"));
    QCOMPARE(e[12], QStringLiteral("第13块板，带入提馏线，y₁₃=1.4x₁₃-0.02=1.4×0.0787-0.02=0.0902;"
                                   "代入相平衡方程求x₁₃:0.0902=2.5x₁₃/(1+(2.5-1)x₁₃)⇒x₁₃=0.0381"
                                   "<=0.05。\n\n故理论板数为12块（不包括再沸器）。\n"));
    for (int i = 0; i < e.size(); ++i) {
        QVERIFY2(e[i].startsWith(QStringLiteral("第%1块板，").arg(i + 1)), qPrintable(e[i]));
    }
    // The closing sentence must appear once, after the last stage, and not be repeated while
    // stepping.
    QCOMPARE(s.cal_text.count(QStringLiteral("故理论板数为")), 1);
}

void TestCalc::last_stage_exactly_xw() {
    // 0.0787 is the liquid composition of stage 12 in the worked example. Reaching xw exactly is
    // enough to stop, so stage 12 becomes the reboiler and 11 plates remain, one fewer than with
    // xw = 0.05.
    CalSolution s = worked(0.0787);
    QCOMPARE(s.cal(), 11);
    QCOMPARE(s.distill_stages, 5);
    QCOMPARE(s.strip_stages, 6);
    QCOMPARE(s.theoretical_steps.size(), std::size_t(12));
    QVERIFY(s.cal_text.endsWith(
        QStringLiteral("⇒x₁₂=0.0787<=0.0787。\n\n故理论板数为11块（不包括再沸器）。\n")));
    QCOMPARE(s.cal_text.count(QStringLiteral("故理论板数为")), 1);
}

void TestCalc::stage_equal_to_xe_is_not_feed() {
    // The lines meet at x = 0.5537, the liquid composition of stage 5 in the worked example.
    CalSolution s(0.6, 0.95, 0.05, 2.5, 0.6, 0.38, 1.4, -0.06296);
    // (-0.06296-0.38)/(0.6-1.4) = 0.5537. The feed test is strict, unlike the one against xw:
    // stage 5 with x equal to xe stays a rectifying stage, and stage 6 becomes the feed plate.
    QCOMPARE(s.xe, 0.5537);
    s.cal();
    QVERIFY(s.complete());
    QCOMPARE(s.theoretical_steps[4].first, 0.5537);
    QCOMPARE(s.distill_stages, 5);
    const QStringList e = entries(s.cal_text);
    QVERIFY(!e[4].contains(QStringLiteral("进料板")));
    QVERIFY(e[5].contains(QStringLiteral("带入精馏线")));
    QVERIFY(e[5].endsWith(QStringLiteral("<0.5537(操作线交点x坐标)，该板为进料板。\n")));
}

void TestCalc::feed_at_first_stage() {
    CalSolution s(0.5, 0.95, 0.05, 2.5, 0.5, 0.475, 1.03, -0.0015);
    // (-0.0015-0.475)/(0.5-1.03) = 0.89906, so xe is rounded to four decimals as well. Stage 1
    // gives x = 0.8837, already below it, which leaves no plate above the feed.
    QCOMPARE(s.xe, 0.8991);
    QCOMPARE(s.cal(), 7);
    QCOMPARE(s.theoretical_steps.size(), std::size_t(8));
    QCOMPARE(s.distill_stages, 0);
    QCOMPARE(s.strip_stages, 7);
    const QStringList e = entries(s.cal_text);
    // In this case the first entry carries no feed plate note; the feed position shows only in the
    // switch to the stripping line at stage 2 and in the summary line.
    QCOMPARE(e[0], QStringLiteral("第1块板，y₁=xd=0.95;代入相平衡方程求x₁:0.95=2.5x₁/(1+(2.5-1)x₁)"
                                  "⇒x₁=0.8837。\n"));
    QVERIFY(e[1].startsWith(
        QStringLiteral("第2块板，带入提馏线，y₂=1.03x₂-0.0015=1.03×0.8837-0.0015=")));
    QVERIFY(plate_by_plate::summary_line(s, 7).endsWith(QStringLiteral("进料板在第1块")));
}

void TestCalc::signs_and_number_texts() {
    // α entered as 2, a negative rectifying intercept and a stripping intercept of 0.
    CalSolution s(0.5, 0.9, 0.1, 2, 1.1, -0.09, 0.8, 0);
    s.cal();
    QVERIFY(s.complete());
    const QStringList e = entries(s.cal_text);
    // Whole numbers are written with one decimal, so 2 appears as 2.0 and 0 as 0.0. A negative
    // intercept keeps the plus sign of the formula in front of it, giving "+-0.09".
    QVERIFY(e[0].contains(QStringLiteral("=2.0x₁/(1+(2.0-1)x₁)")));
    QVERIFY(e[1].contains(QStringLiteral("y₂=1.1x₂+-0.09=1.1×")));
    // Index of the first entry on the stripping line. The feed plate is number distill_stages + 1
    // and therefore has index distill_stages; the next entry is one further. Its stage number is
    // strip + 1, which is why the subscript below adds one again.
    const int strip = s.distill_stages + 1;
    QVERIFY2(
        e[strip].contains(QStringLiteral("带入提馏线，y%1=0.8x%1+0.0=0.8×")
                              .arg(plate_by_plate::subscript[static_cast<std::size_t>(strip + 1)])),
        qPrintable(e[strip]));
}

void TestCalc::sixty_one_stages_complete() {
    // Close to minimum reflux at α = 1.2: the reboiler is stage 61, the highest number the
    // subscripts can show, so the stepping still completes.
    CalSolution s(0.5, 0.9, 0.05, 1.2, 0.9029, 0.0874, 1.0863, -0.0043);
    QCOMPARE(s.cal(), 60);
    // Having exactly 61 stages is still a normal finish: the text ends with the plate count and
    // all 61 steps are stored.
    QVERIFY(s.complete());
    QCOMPARE(s.theoretical_steps.size(), std::size_t(61));
    QVERIFY(s.cal_text.endsWith(QStringLiteral(
        "\n第61块板，带入提馏线，y₆₁=1.0863x₆₁-0.0043=1.0863×0.0523-0.0043=0.0525;代入相平衡方程"
        "求x₆₁:0.0525=1.2x₆₁/(1+(1.2-1)x₆₁)⇒x₆₁=0.0441<=0.05。\n\n故理论板数为60块（不包括再沸器"
        "）。\n")));
}

void TestCalc::past_sixty_one_stages() {
    // A splitter of α = 1.1 near minimum reflux: 120 plates and the reboiler as stage 121.
    CalSolution s(0.5, 0.95, 0.05, 1.1, 0.955, 0.0428, 1.04, -0.002);
    QCOMPARE(s.cal(), 120);
    QVERIFY(s.complete());
    // The feed plate is stage 59, and 58 + 62 = 120 plates.
    QCOMPARE(s.distill_stages, 58);
    QCOMPARE(s.strip_stages, 62);
    QCOMPARE(s.theoretical_steps.size(), std::size_t(121));
    const QStringList e = entries(s.cal_text);
    QCOMPARE(e.size(), 121);
    for (int i = 0; i < e.size(); ++i) {
        const QString sub = plate_by_plate::stage_subscript(i + 1);
        QVERIFY2(e[i].startsWith(QStringLiteral("第%1块板，").arg(i + 1)), qPrintable(e[i]));
        QVERIFY2(e[i].contains(QStringLiteral("⇒x") + sub + QLatin1Char('=')), qPrintable(e[i]));
    }
    // Stages 61 and 62 sit on either side of the end of the subscript table, so the wording must
    // be the same on both sides of it.
    QVERIFY2(e[60].startsWith(QStringLiteral("第61块板，带入提馏线，y₆₁=1.04x₆₁-0.002=1.04×")),
             qPrintable(e[60]));
    QVERIFY2(e[61].startsWith(QStringLiteral("第62块板，带入提馏线，y₆₂=1.04x₆₂-0.002=1.04×")),
             qPrintable(e[61]));
    QVERIFY(e[61].contains(QStringLiteral(";代入相平衡方程求x₆₂:")));
    QVERIFY(e[61].contains(QStringLiteral("=1.1x₆₂/(1+(1.1-1)x₆₂)⇒x₆₂=")));
    QVERIFY2(e[120].endsWith(
                 QStringLiteral("⇒x₁₂₁=0.0466<=0.05。\n\n故理论板数为120块（不包括再沸器）。\n")),
             qPrintable(e[120]));
}

// Rows give the eight constructor arguments, the number of steps stored when the calculation
// stops, and a part of the expected reason. A stage whose x breaks a rule is stored before the
// stop; a stage whose x cannot be computed is not.
void TestCalc::stops_data() {
    QTest::addColumn<QList<double>>("in");
    QTest::addColumn<int>("stages");
    QTest::addColumn<QString>("reason");
    // Every row but the last passes the input check, so the tab can meet it.
    // A rectifying line that lies above the curve at xd: stage 1 climbs instead of falling.
    QTest::newRow("no progress") << QList<double>{0.5, 0.95, 0.05, 2.5, 0.6, 0.41, 1.4, -0.02} << 1
                                 << QStringLiteral(
                                        "第1块板的液相组成x=0.9515不低于塔顶组成xd=0.95");
    // α = 1.02 close to minimum reflux: x still falls a little at each stage, but not to xw
    // within the bound.
    QTest::newRow("stage limit")
        << QList<double>{0.5, 0.95, 0.05, 1.02, 0.9911, 0.0085, 1.0089, -0.0004} << 500
        << QStringLiteral("计算中止：已算到第500块板，液相组成x=0.1855仍高于塔底组成xw=0.05，"
                          "板数超过可计的500块，未得出理论板数");
    // α = 1.1 pinched at the intersection: after rounding, x stops falling at stage 145.
    QTest::newRow("pinched") << QList<double>{0.5, 0.95, 0.05, 1.1, 0.9473, 0.0501, 1.0527, -0.0026}
                             << 145
                             << QStringLiteral("第145块板的液相组成x=0.5不低于上一块板的x=0.5");
    // One step from above xe to below xw: the feed plate would be the bottom.
    QTest::newRow("feed below xw")
        << QList<double>{0.5, 0.95, 0.28, 10, 0.6, 0.38, 1.4, 0.14} << 2
        << QStringLiteral("进料板（第2块板）的液相组成x=0.2541已低于塔底组成xw=0.28");
    // y = α/(α−1) at stage 1 makes α−(α−1)y zero.
    QTest::newRow("zero denominator")
        << QList<double>{0.5, 0.9, 0.05, 5, 1.1875, 0.18125, 2, 0.1} << 0
        << QStringLiteral("第1块板由y=1.25求x时分母α-(α-1)y为零");
    // xe = (0.5-0.38)/(0.6-0.5) = 1.2. This is detected before any stage is stepped, so no step is
    // stored.
    QTest::newRow("intersection above xd")
        << QList<double>{0.5, 0.95, 0.05, 2.5, 0.6, 0.38, 0.5, 0.5} << 0
        << QStringLiteral("操作线交点xe=1.2高于塔顶组成xd=0.95");
}

void TestCalc::stops() {
    QFETCH(QList<double>, in);
    QFETCH(int, stages);
    QFETCH(QString, reason);
    CalSolution s(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7]);
    if (QByteArray(QTest::currentDataTag()) != "intersection above xd") {
        // 17 significant digits let a double survive the trip through text, so the input check
        // sees the same values as the calculation.
        const auto t = [](double v) { return QString::number(v, 'g', 17); };
        const plate_by_plate::PlateInputs fields{t(in[0]), t(in[1]), t(in[2]), t(in[3]),
                                                 t(in[4]), t(in[5]), t(in[6]), t(in[7])};
        // The check must accept these inputs, which proves that cal() has to catch the problem
        // itself. The excluded row is one the check already rejects.
        QCOMPARE(plate_by_plate::check_inputs(fields).failures(), QStringList());
    }
    // A stop returns -1 instead of a plate count. The steps and text gathered so far stay
    // readable, but the text must contain no final count and no stage beyond the limit.
    QCOMPARE(s.cal(), -1);
    QVERIFY(!s.complete());
    QVERIFY2(s.stop_reason.startsWith(QStringLiteral("计算中止：")), qPrintable(s.stop_reason));
    QVERIFY2(s.stop_reason.contains(reason), qPrintable(s.stop_reason));
    QCOMPARE(int(s.theoretical_steps.size()), stages);
    QVERIFY(!s.cal_text.contains(QStringLiteral("故理论板数为")));
    QVERIFY(!s.cal_text.contains(QStringLiteral("第%1块板").arg(plate_by_plate::kMaxStages + 1)));
}

void TestCalc::check_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("failures");
    const QStringList good = {"0.5", "0.95", "0.05", "2.5", "0.6", "0.38", "1.4", "-0.02"};
    // Copies the valid inputs and replaces field i, so a row shows just the value that matters.
    // The order of fields is the one PlateInputs takes.
    auto with = [&good](int i, const QString& v) {
        QStringList f = good;
        f[i] = v;
        return f;
    };
    QTest::newRow("worked example") << good << QStringList{};
    QTest::newRow("blanks and full-width digits")
        << QStringList{" ０.5 ", "0.95", "0.05", "2.5", "0.6", "0.38", "1.4", "-0.02"}
        << QStringList{};
    QTest::newRow("all empty")
        << QStringList(8, QString())
        << QStringList{"进料组成中含有非数字(或空)",   "塔顶组成中含有非数字(或空)",
                       "塔底组成中含有非数字(或空)",   "平均相对挥发度中含有非数字(或空)",
                       "精馏线斜率中含有非数字(或空)", "精馏线截距中含有非数字(或空)",
                       "提馏线斜率中含有非数字(或空)", "提馏线截距中含有非数字(或空)"};
    // A field that cannot be read silences only the tests that need it. Here the comparisons with
    // xw are skipped, while the pinch test, which uses α and the two lines, still reports.
    QTest::newRow("bottom empty, pinch still tested")
        << QStringList{"0.5", "0.95", "", "2.5", "0.5", "0.4642", "1.5", "-0.0358"}
        << QStringList{"塔底组成中含有非数字(或空)", "操作线与相平衡线相交（R≤Rmin）"};
    // Qt converts the texts nan and inf to doubles successfully, so a successful conversion is not
    // enough: the value must also be finite.
    QTest::newRow("nan") << with(0, "nan") << QStringList{"进料组成中含有非数字(或空)"};
    QTest::newRow("inf alpha") << with(3, "inf") << QStringList{"平均相对挥发度中含有非数字(或空)"};
    QTest::newRow("order all wrong")
        << QStringList{"0.5", "0.4", "0.6", "2.5", "0.6", "0.38", "1.4", "-0.02"}
        << QStringList{"轻组分xf不能小于等于xw", "轻组分xf不能大于等于xd",
                       "轻组分xw不能大于等于xd"};
    QTest::newRow("xf equals xw") << with(0, "0.05") << QStringList{"轻组分xf不能小于等于xw"};
    QTest::newRow("xf equals xd") << with(0, "0.95") << QStringList{"轻组分xf不能大于等于xd"};
    // Without a column between xw and xd the intersection is not tested against them.
    QTest::newRow("xf, xw and xd equal")
        << QStringList{"0.5", "0.5", "0.5", "2.5", "0.6", "0.38", "1.4", "-0.02"}
        << QStringList{"轻组分xf不能小于等于xw", "轻组分xf不能大于等于xd",
                       "轻组分xw不能大于等于xd"};
    // Parallel lines have no intersection, since its formula divides by the difference of the
    // slopes. The tests based on the intersection are therefore left out, and this is the only
    // message.
    QTest::newRow("equal slopes") << with(6, "0.6") << QStringList{"操作线斜率不能相等"};
    // Both rounding rows have their intersection very close to the equilibrium curve. Here it is
    // (0.5, 0.7142) against 0.71429 on the curve; in the next row it is (0.5, 0.7128) against
    // 0.71264. They pin the outcome at the border, where the fourth decimal of an intercept
    // decides.
    QTest::newRow("pinch rounding fails below curve")
        << QStringList{"0.5", "0.95", "0.05", "2.5", "0.5", "0.4642", "1.5", "-0.0358"}
        << QStringList{"操作线与相平衡线相交（R≤Rmin）"};
    QTest::newRow("pinch rounding passes above curve")
        << QStringList{"0.5", "0.95", "0.05", "2.48", "0.5", "0.4628", "1.5", "-0.0372"}
        << QStringList{};
    // Two independent messages: at xe = 1.2 the lines give y = 1.1 while the curve gives 3/2.8 =
    // 1.071, and 1.2 also lies beyond xd.
    QTest::newRow("intersection above xd")
        << QStringList{"0.5", "0.95", "0.05", "2.5", "0.6", "0.38", "0.5", "0.5"}
        << QStringList{"操作线与相平衡线相交（R≤Rmin）",
                       "操作线交点xe=1.2不在塔底组成xw与塔顶组成xd之间"};
    QTest::newRow("intersection below xw")
        << QStringList{"0.7", "0.95", "0.6", "2.5", "0.6", "0.38", "1.4", "-0.02"}
        << QStringList{"操作线交点xe=0.5不在塔底组成xw与塔顶组成xd之间"};
    // With α = -1 and xe = 0.5 the denominator 1+(α-1)x is 1-2×0.5 = 0, so the curve has no value
    // to compare with.
    QTest::newRow("equilibrium denominator zero at xe")
        << with(3, "-1") << QStringList{"相平衡方程在操作线交点处分母为零，无法判断操作线位置"};
    // The difference of the intercepts, -1e308 - 1e308, exceeds the range of a double and becomes
    // infinite, although each field is finite by itself.
    QTest::newRow("intersection overflows")
        << QStringList{"0.5", "0.95", "0.05", "2.5", "0.6", "1e308", "0.6000000000000001", "-1e308"}
        << QStringList{"操作线交点超出数值范围，无法计算"};
    QTest::newRow("no range test") << with(1, "1.2") << QStringList{};
}

void TestCalc::check() {
    QFETCH(QStringList, fields);
    QFETCH(QStringList, failures);
    const plate_by_plate::PlateInputs in{fields[0], fields[1], fields[2], fields[3],
                                         fields[4], fields[5], fields[6], fields[7]};
    QCOMPARE(plate_by_plate::check_inputs(in).failures(), failures);
}

// A staircase of n stages has 2n + 1 vertices: it starts at (xd, xd), runs horizontally to each x,
// then drops to the y of the next stage. The last drop ends on the diagonal. For two stages this
// is (0.9, 0.9), (0.7, 0.9), (0.7, 0.72), (0.5, 0.72), (0.5, 0.5).
void TestCalc::chart_series_data() {
    QTest::addColumn<QList<double>>("stages"); // x1, y1, x2, y2, …
    QTest::addColumn<QList<double>>("path");   // x, y of each vertex
    QTest::newRow("one stage") << QList<double>{0.7, 0.85}
                               << QList<double>{0.9, 0.9, 0.7, 0.9, 0.7, 0.7};
    QTest::newRow("two stages") << QList<double>{0.7, 0.85, 0.5, 0.72}
                                << QList<double>{0.9,  0.9, 0.7,  0.9, 0.7,
                                                 0.72, 0.5, 0.72, 0.5, 0.5};
    // y_1 = 0.8 lies off the line through (xd, xd): the first horizontal still runs at xd.
    QTest::newRow("first marker off the path")
        << QList<double>{0.7, 0.8, 0.5, 0.6, 0.3, 0.4}
        << QList<double>{0.9, 0.9, 0.7, 0.9, 0.7, 0.6, 0.5, 0.6, 0.5, 0.4, 0.3, 0.4, 0.3, 0.3};
}

void TestCalc::chart_series() {
    QFETCH(QList<double>, stages);
    QFETCH(QList<double>, path);
    CalSolution s(0.5, 0.9, 0.1, 2.5, 0.6, 0.36, 1.4, -0.04);
    for (int i = 0; i < stages.size(); i += 2) {
        // The steps are filled in by hand and cal() is not called, so the series can be tested
        // with stages that the stepping would not produce.
        s.theoretical_steps.emplace_back(stages[i], stages[i + 1]);
    }
    const plate_by_plate::StairChart c = plate_by_plate::stair_chart_series(s);
    QVector<double> px;
    QVector<double> py;
    for (int i = 0; i < path.size(); i += 2) {
        px.append(path[i]);
        py.append(path[i + 1]);
    }
    QCOMPARE(c.stairs.x, px);
    QCOMPARE(c.stairs.y, py);
    QCOMPARE(c.markers.x.size(), stages.size() / 2);
    // The markers keep the stored y of stage 1 even where the staircase runs at xd instead.
    QCOMPARE(c.markers.y.first(), stages[1]);
}

void TestCalc::chart_lines() {
    CalSolution s = worked();
    s.cal();
    const plate_by_plate::StairChart c = plate_by_plate::stair_chart_series(s);
    for (const auto* series :
         {&c.rectifying, &c.stripping, &c.equilibrium, &c.xd_line, &c.xw_line}) {
        QCOMPARE(series->x.size(), 100);
        QCOMPARE(series->y.size(), 100);
    }
    // The operating lines are drawn only over their own sections: rectifying from xe to xd,
    // stripping from xw to xe.
    QCOMPARE(c.rectifying.x.first(), 0.5);
    QCOMPARE(c.rectifying.x.last(), 0.95);
    QCOMPARE(c.rectifying.y.first(), 0.6 * 0.5 + 0.38);
    QCOMPARE(c.stripping.x.first(), 0.05);
    QCOMPARE(c.stripping.x.last(), 0.5);
    QCOMPARE(c.equilibrium.x.first(), 0.0);
    QCOMPARE(c.equilibrium.y.last(), 1.0);
    QCOMPARE(c.xd_line.x.first(), 0.95);
    QCOMPARE(c.xd_line.y.last(), 0.95);
    QCOMPARE(c.xw_line.y.first(), 0.0);
    // One marker per stage, including the reboiler, so 13 rather than the 12 plates returned by
    // cal().
    QCOMPARE(c.markers.x.size(), 13);
    QCOMPARE(c.stairs.x.last(), 0.0381);
    QCOMPARE(c.stairs.y.last(), 0.0381);
}

void TestCalc::chart_png_data() {
    QTest::addColumn<QRgb>("odd");       // one pixel on a white picture with grey shades
    QTest::addColumn<bool>("grey_file"); // whether the file may be 8-bit grey
    QTest::newRow("black and grey") << qRgb(0, 0, 0) << true;
    QTest::newRow("one coloured pixel") << qRgb(200, 30, 30) << false;
    QTest::newRow("one almost grey pixel") << qRgb(128, 128, 129) << false;
    // Its red, green and blue are equal, so a test of the colours alone would take it for grey and
    // lose the alpha value.
    QTest::newRow("one translucent pixel") << qRgba(90, 90, 90, 120) << false;
}

void TestCalc::chart_png() {
    QFETCH(QRgb, odd);
    QFETCH(bool, grey_file);
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    for (int x = 0; x < 40; ++x) {
        picture.setPixel(x, 10, qRgb(x * 6, x * 6, x * 6));
    }
    // The odd pixel lies outside the row of grey shades, and it is the only one that differs
    // between the rows. A single such pixel must decide the format for the whole file.
    picture.setPixel(7, 20, odd);
    picture.setDotsPerMeterX(11811);
    picture.setDotsPerMeterY(11811);
    const QImage read = QImage::fromData(plate_by_plate::encode_png(picture), "PNG");
    QCOMPARE(read.size(), picture.size());
    QCOMPARE(read.format() == QImage::Format_Grayscale8, grey_file);
    // Comparing images looks at the pixels and not at the resolution, so the resolution needs its
    // own check.
    QCOMPARE(read.dotsPerMeterX(), 11811);
    QCOMPARE(read.dotsPerMeterY(), 11811);
    // Nothing of the picture is lost, whichever form the file takes.
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), picture);
}

void TestCalc::chart_look() {
    // A dozen well-spaced steps keep the full look; a hundred narrow ones get finer.
    const plate_by_plate::StairLook wide = plate_by_plate::stair_look(60.0);
    QCOMPARE(wide.marker_size, 8.0);
    QCOMPARE(wide.stair_width, 1.5);
    const plate_by_plate::StairLook narrow = plate_by_plate::stair_look(7.0);
    QCOMPARE(narrow.marker_size, 3.5);
    QCOMPARE(narrow.stair_width, 0.875);
    const plate_by_plate::StairLook pinched = plate_by_plate::stair_look(0.4);
    QCOMPARE(pinched.marker_size, 2.5);
    QCOMPARE(pinched.stair_width, 0.6);
}

// Creates a main function without an application object, so tests added here must not need widgets
// or an event loop. The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_APPLESS_MAIN(TestCalc)
#include "test_calc.moc"
