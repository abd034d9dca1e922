// The tray tab's coupling rules and its input check: the derived values on tables of inputs,
// the rules driven through the form, and the check's exact reports.
#include "tray_layout/input_check.h"
#include "tray_layout/input_logic.h"
#include "tray_layout/rules.h"
#include "tray_layout/tab_state.h"
#include "tray_layout/tb_main_window.h"

#include <QtTest>

using namespace tray_layout;

// Tests the same rules at two levels: the tables call the free functions directly with texts and
// numbers, and the form tests act on the widgets of a tbMainWindow and read what its connections
// write into other fields. A fault in a formula fails both levels; a fault in the wiring fails
// only the second.
class RulesTest : public QObject {
    Q_OBJECT

    tbMainWindow* window_ = nullptr;
    // Borrowed from window_ in init() and valid only as long as that window lives, so cleanup()
    // does not delete it.
    Ui_MainWindow* ui_ = nullptr;

    // Types a text into a field as the user does: select all, then the keys.
    void type(QLineEdit* edit, const QString& text) {
        // The selection makes the first key replace the old text. The field then changes once per
        // key, so "700" passes through "7" and "70" and the rules run on each of them; the tests
        // look only at the final state.
        edit->selectAll();
        // keyClicks with an empty text would send no key at all and leave the old value standing,
        // so clearing a field takes the Delete key on the selection.
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QTest::keyClicks(edit, text);
        }
    }

private slots:
    void init() {
        // A new window for every test and every table row, with no parent, so that cleanup() is
        // its only owner.
        window_ = new tbMainWindow(nullptr);
        ui_ = window_->ui;
    }
    void cleanup() { delete window_; }

    // ---------------------------------------------------------------------------------
    // The values

    void derived_values_data() {
        // Inputs and results are texts, as in the form's fields, and D is a number. An empty
        // result means that the input was no usable number; the marker 无实数解 means that it was a
        // number for which the geometry has no solution.
        QTest::addColumn<QString>("fn");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("D");
        QTest::addColumn<QString>("result");
        // Wd is the depth cut off by a chord of length lw in a circle of diameter D: D/2 -
        // sqrt((D/2)² - (lw/2)²). For 600 and 1000 this is 500 - sqrt(250000 - 90000) = 500 - 400
        // = 100, written with one decimal as "100.0".
        QTest::newRow("Wd lw 600") << "wd"
                                   << "600" << 1000 << "100.0";
        // 500 - sqrt(250000 - 122500) = 142.9286, rounded to three decimals.
        QTest::newRow("Wd lw 700") << "wd"
                                   << "700" << 1000 << "142.929";
        QTest::newRow("Wd lw = D") << "wd"
                                   << "1000" << 1000 << "500.0";
        // A chord cannot be longer than the diameter: 250000 - 360000 is negative and has no real
        // root.
        QTest::newRow("Wd lw > D") << "wd"
                                   << "1200" << 1000 << "无实数解";
        // Only the square of lw enters the formula, so the sign is lost and -600 gives the same
        // depth as 600.
        QTest::newRow("Wd lw negative") << "wd"
                                        << "-600" << 1000 << "100.0";
        // 600 - sqrt(360000 - 122500) = 112.6603. Rounding gives 112.660, and the trailing zero is
        // dropped.
        QTest::newRow("Wd lw 700 D 1200") << "wd"
                                          << "700" << 1200 << "112.66";
        // The first digit is a full-width ６. Such digits count as digits, and blanks at either end
        // are ignored.
        QTest::newRow("Wd lw blanks, full width") << "wd"
                                                  << " ６00 " << 1000 << "100.0";
        QTest::newRow("Wd lw empty") << "wd"
                                     << "" << 1000 << "";
        // The marker is text and not a number, so when it is read back as input it yields an empty
        // result and does not spread from field to field.
        QTest::newRow("Wd lw marker") << "wd"
                                      << "无实数解" << 1000 << "";
        QTest::newRow("Wd lw inf") << "wd"
                                   << "inf" << 1000 << "";
        QTest::newRow("Wd lw nan") << "wd"
                                   << "nan" << 1000 << "";
        // 1e300 is finite and therefore a valid number, unlike inf, but its square exceeds the
        // range of a double. The result must still be the marker.
        QTest::newRow("Wd lw huge") << "wd"
                                    << "1e300" << 1000 << "无实数解";
        // The reverse formula: lw = 2 * sqrt(Wd * (D - Wd)). For 100 this is 2 * sqrt(100 * 900) =
        // 600. Wd and D - Wd can be swapped, so 900 in the next row gives the same length.
        QTest::newRow("lw Wd 100") << "lw"
                                   << "100" << 1000 << "600.0";
        QTest::newRow("lw Wd 900") << "lw"
                                   << "900" << 1000 << "600.0";
        QTest::newRow("lw Wd 0") << "lw"
                                 << "0" << 1000 << "0.0";
        QTest::newRow("lw Wd = D") << "lw"
                                   << "1000" << 1000 << "0.0";
        // One of the factors Wd and D - Wd is negative as soon as Wd leaves the range 0 to D, here
        // 1001 * -1, and the next row fails on the other side. Both ends of the range are allowed
        // and give 0.0.
        QTest::newRow("lw Wd > D") << "lw"
                                   << "1001" << 1000 << "无实数解";
        QTest::newRow("lw Wd negative") << "lw"
                                        << "-1" << 1000 << "无实数解";
        // Feeding the rounded Wd of the 700 row back gives 700.0009, so "700.001". A round trip
        // does not restore the typed value exactly, and mode_switches() expects this same text.
        QTest::newRow("lw Wd 142.929") << "lw"
                                       << "142.929" << 1000 << "700.001";
        QTest::newRow("lw Wd -inf") << "lw"
                                    << "-inf" << 1000 << "";
        QTest::newRow("ratio 600") << "ratio"
                                   << "600" << 1000 << "0.6";
        // 700 / 1200 = 0.583333, rounded to five decimals. The ratio is not limited to the range 0
        // to 1, as the rows with 1.2 and -0.5 show.
        QTest::newRow("ratio 700 D 1200") << "ratio"
                                          << "700" << 1200 << "0.58333";
        QTest::newRow("ratio 1200") << "ratio"
                                    << "1200" << 1000 << "1.2";
        // 0.01 / 1000 is the smallest step that survives five decimals, and it is written in
        // exponent form.
        QTest::newRow("ratio 0.01") << "ratio"
                                    << "0.01" << 1000 << "1e-05";
        QTest::newRow("ratio negative") << "ratio"
                                        << "-500" << 1000 << "-0.5";
        // The whole text has to be a number; a valid beginning such as 12 is not enough.
        QTest::newRow("ratio text") << "ratio"
                                    << "12a" << 1000 << "";
        QTest::newRow("ratio infinity") << "ratio"
                                        << "Infinity" << 1000 << "";
        // The count depends on D alone, so the input column stays empty. The rows sit on both
        // sides of each step: up to 1200 gives 3, 1300 to 1600 gives 4, and from 1700 it is 5. The
        // diameter list moves in hundreds, so 1200 and 1300 are neighbours.
        QTest::newRow("panels 300") << "panels"
                                    << "" << 300 << "3";
        QTest::newRow("panels 1200") << "panels"
                                     << "" << 1200 << "3";
        QTest::newRow("panels 1300") << "panels"
                                     << "" << 1300 << "4";
        QTest::newRow("panels 1600") << "panels"
                                     << "" << 1600 << "4";
        QTest::newRow("panels 1700") << "panels"
                                     << "" << 1700 << "5";
        QTest::newRow("panels 4000") << "panels"
                                     << "" << 4000 << "5";
    }
    // The fn column selects the function. The last branch takes any tag not named before it, so a
    // new function needs its own branch or its rows would silently test the panel count.
    void derived_values() {
        QFETCH(QString, fn);
        QFETCH(QString, input);
        QFETCH(int, D);
        QFETCH(QString, result);
        QString got;
        if (fn == QLatin1String("wd")) {
            got = wd_from_lw(input, D);
        } else if (fn == QLatin1String("lw")) {
            got = lw_from_wd(input, D);
        } else if (fn == QLatin1String("ratio")) {
            got = lw_ratio_text(input, D);
        } else {
            got = auto_panel_count(D);
        }
        QCOMPARE(got, result);
    }

    void open_area_data() {
        QTest::addColumn<QString>("holes");
        QTest::addColumn<QString>("d0");
        QTest::addColumn<QString>("area"); // "keep": nothing is written
        // 1000 holes of 5 mm: 1000 * π/4 * 25 = 19635 mm², which is 0.0196 m² at four decimals.
        QTest::newRow("1000 of 5") << "1000"
                                   << "5"
                                   << "0.0196";
        // 1234 * π/4 * 39² = 1474124 mm², or 1.4741 m².
        QTest::newRow("1234 of 39") << "1234"
                                    << "39"
                                    << "1.4741";
        QTest::newRow("none") << "0"
                              << "5"
                              << "0.0";
        // An empty count gives an empty text, which clears the field. That is different from
        // "keep", where the old value is left in place.
        QTest::newRow("empty count") << ""
                                     << "5"
                                     << "";
        QTest::newRow("d0 not a number") << "1000"
                                         << "x"
                                         << "keep";
        QTest::newRow("d0 nan") << "1000"
                                << "nan"
                                << "keep";
        // 1e306 is a valid number, but its square is too large for a double, so there is no area
        // to write.
        QTest::newRow("area overflows") << "1000"
                                        << "1e306"
                                        << "keep";
    }
    void open_area() {
        QFETCH(QString, holes);
        QFETCH(QString, d0);
        QFETCH(QString, area);
        // An optional without a value means that the area field is not to be touched; "keep"
        // stands for it in the table only. The has_value() comparison comes first, so the text is
        // read only when there is one.
        const std::optional<QString> got = open_area_text(holes, d0);
        QCOMPARE(got.has_value(), area != QLatin1String("keep"));
        if (got) {
            QCOMPARE(*got, area);
        }
    }

    // ---------------------------------------------------------------------------------
    // The rules on the form

    void weir_length_mode() {
        // The start mode: lw is the input, and Wd and the ratio follow it. The window starts with
        // D = 1000, which is why 700 gives 142.929 below.
        QVERIFY(ui_->tb_lineEdit_lw->isEnabled());
        QVERIFY(!ui_->tb_lineEdit_Wd->isEnabled());
        type(ui_->tb_lineEdit_lw, "700");
        QCOMPARE(ui_->tb_lineEdit_Wd->text(), QStringLiteral("142.929"));
        QCOMPARE(ui_->tb_lineEdit_lw_BI_D->text(), QStringLiteral("0.7"));
        // A new diameter leaves the typed lw alone and derives the other two again: 112.66 and 700
        // / 1200 = 0.58333.
        ui_->tb_comboBox_D->setCurrentText("1200");
        QCOMPARE(ui_->tb_lineEdit_Wd->text(), QStringLiteral("112.66"));
        QCOMPARE(ui_->tb_lineEdit_lw_BI_D->text(), QStringLiteral("0.58333"));
        // 1300 exceeds the current diameter of 1200, not the 1000 of the start.
        type(ui_->tb_lineEdit_lw, "1300");
        QCOMPARE(ui_->tb_lineEdit_Wd->text(), QStringLiteral("无实数解"));
        type(ui_->tb_lineEdit_lw, "");
        QVERIFY(ui_->tb_lineEdit_Wd->text().isEmpty());
        QVERIFY(ui_->tb_lineEdit_lw_BI_D->text().isEmpty());
    }

    void mode_switches() {
        type(ui_->tb_lineEdit_lw, "700");
        // The switch reverses the direction. Wd holds "142.929" and becomes the input, so lw is
        // recomputed from that rounded text and changes from 700 to 700.001. The ratio still
        // rounds to 0.7.
        ui_->tb_radioButton_base_wd->click();
        QVERIFY(!ui_->tb_lineEdit_lw->isEnabled());
        QVERIFY(ui_->tb_lineEdit_Wd->isEnabled());
        QCOMPARE(ui_->tb_lineEdit_lw->text(), QStringLiteral("700.001"));
        QCOMPARE(ui_->tb_lineEdit_lw_BI_D->text(), QStringLiteral("0.7"));
        type(ui_->tb_lineEdit_Wd, "100");
        QCOMPARE(ui_->tb_lineEdit_lw->text(), QStringLiteral("600.0"));
        QCOMPARE(ui_->tb_lineEdit_lw_BI_D->text(), QStringLiteral("0.6"));
        // Now Wd = 100 stays and lw follows the diameter: 2 * sqrt(100 * 1900) = 871.78, and
        // 871.78 / 2000 = 0.43589.
        ui_->tb_comboBox_D->setCurrentText("2000");
        QCOMPARE(ui_->tb_lineEdit_lw->text(), QStringLiteral("871.78"));
        QCOMPARE(ui_->tb_lineEdit_lw_BI_D->text(), QStringLiteral("0.43589"));
        // Clicking the checked button derives again with the same result.
        ui_->tb_radioButton_base_wd->click();
        QCOMPARE(ui_->tb_lineEdit_lw->text(), QStringLiteral("871.78"));
        // No real solution left in lw stays there on the way back; Wd is cleared.
        type(ui_->tb_lineEdit_Wd, "-1");
        QCOMPARE(ui_->tb_lineEdit_lw->text(), QStringLiteral("无实数解"));
        // The ratio is taken from lw, and the marker there is not a number, so the ratio becomes
        // empty.
        QVERIFY(ui_->tb_lineEdit_lw_BI_D->text().isEmpty());
        ui_->tb_radioButton_base_lw->click();
        QVERIFY(ui_->tb_lineEdit_lw->isEnabled());
        QVERIFY(!ui_->tb_lineEdit_Wd->isEnabled());
        QCOMPARE(ui_->tb_lineEdit_lw->text(), QStringLiteral("无实数解"));
        QVERIFY(ui_->tb_lineEdit_Wd->text().isEmpty());
        // ... while a marker in Wd goes on the switch to downcomer-width mode.
        type(ui_->tb_lineEdit_lw, "2500");
        QCOMPARE(ui_->tb_lineEdit_Wd->text(), QStringLiteral("无实数解"));
        ui_->tb_radioButton_base_wd->click();
        QVERIFY(ui_->tb_lineEdit_Wd->text().isEmpty());
        // lw is derived from the Wd that was just cleared, so the typed 2500 is gone as well.
        QVERIFY(ui_->tb_lineEdit_lw->text().isEmpty());
    }

    void tray_type_and_arrangement() {
        // Entered before the tray type changes, so that the check further down can show that the
        // pitch survives the change.
        QTest::keyClicks(ui_->tb_lineEdit_hole_dstnce, "15");
        ui_->tb_comboBox_taban_cat->setCurrentText("浮阀F1");
        QCOMPARE(ui_->tb_lineEdit_hole_d0->text(), QStringLiteral("39"));
        QCOMPARE(ui_->tb_comboBox_hole_layout->currentText(), QStringLiteral("正三角叉排"));
        QCOMPARE(ui_->tb_lineEdit_hole_dstnce->text(), QStringLiteral("15")); // kept
        QVERIFY(ui_->tb_lineEdit_hole_d0->isEnabled());
        // The isosceles pattern is described by t' and h' in place of t. The field that no longer
        // applies is locked and also emptied, so no stale value stays behind in it.
        ui_->tb_comboBox_hole_layout->setCurrentText("等腰三角叉排");
        QVERIFY(!ui_->tb_lineEdit_hole_dstnce->isEnabled());
        QVERIFY(ui_->tb_lineEdit_hole_dstnce->text().isEmpty());
        QVERIFY(ui_->tb_lineEdit_dysjx_di->isEnabled());
        QVERIFY(ui_->tb_lineEdit_dysjx_h->isEnabled());
        // Without these entries the checks below that both fields are emptied would pass
        // trivially.
        QTest::keyClicks(ui_->tb_lineEdit_dysjx_di, "20");
        QTest::keyClicks(ui_->tb_lineEdit_dysjx_h, "17");
        ui_->tb_comboBox_hole_layout->setCurrentText("正三角顺排");
        QVERIFY(ui_->tb_lineEdit_hole_dstnce->isEnabled());
        QVERIFY(!ui_->tb_lineEdit_dysjx_di->isEnabled());
        QVERIFY(ui_->tb_lineEdit_dysjx_di->text().isEmpty());
        QVERIFY(ui_->tb_lineEdit_dysjx_h->text().isEmpty());
        // Going back to the sieve tray removes the 39 that the valve type had filled in, but does
        // not touch the arrangement.
        ui_->tb_comboBox_taban_cat->setCurrentText("筛板");
        QVERIFY(ui_->tb_lineEdit_hole_d0->text().isEmpty());
        QCOMPARE(ui_->tb_comboBox_hole_layout->currentText(), QStringLiteral("正三角顺排"));
    }

    void panel_count() {
        // Switching to automatic applies the rule at once for the starting diameter of 1000 and
        // locks the box against manual choice.
        ui_->tb_checkBox_IF_auto_tbfk->click();
        QCOMPARE(ui_->tb_comboBox_taban_fenkuai->currentText(), QStringLiteral("3"));
        QVERIFY(!ui_->tb_comboBox_taban_fenkuai->isEnabled());
        ui_->tb_comboBox_D->setCurrentText("1300");
        QCOMPARE(ui_->tb_comboBox_taban_fenkuai->currentText(), QStringLiteral("4"));
        // Leaving automatic mode unlocks the box but keeps the last count. The diameter of 3000
        // set next would give 5 by the rule, so the 4 shows that the box no longer follows.
        ui_->tb_checkBox_IF_auto_tbfk->click();
        QVERIFY(ui_->tb_comboBox_taban_fenkuai->isEnabled());
        ui_->tb_comboBox_D->setCurrentText("3000");
        QCOMPARE(ui_->tb_comboBox_taban_fenkuai->currentText(), QStringLiteral("4"));
    }

    void calming_zones_and_open_area() {
        // The box for equal widths is checked but locked, and the second width is locked too, so
        // it can only mirror the first.
        QVERIFY(!ui_->checkBox_IF_auto_ws_same->isEnabled());
        QVERIFY(!ui_->tb_lineEdit_jky_behd_Ws->isEnabled());
        QTest::keyClicks(ui_->tb_lineEdit_yly_frt_Ws, "7");
        QCOMPARE(ui_->tb_lineEdit_jky_behd_Ws->text(), QStringLiteral("7"));
        // The mirror copies raw text with each key and does not ask whether it is a number;
        // judging that is left to the input check.
        QTest::keyClicks(ui_->tb_lineEdit_yly_frt_Ws, "x");
        QCOMPARE(ui_->tb_lineEdit_jky_behd_Ws->text(), QStringLiteral("7x"));
        // The open area follows the hole count, with the d0 of that moment.
        QTest::keyClicks(ui_->tb_lineEdit_hole_d0, "5");
        // The count field is read-only, so the test sets its text from code, and it is the change
        // of that text which triggers the area.
        ui_->tb_lineEdit_real_holes->setText("1000");
        QCOMPARE(ui_->tb_lineEdit_real_kong_area->text(), QStringLiteral("0.0196"));
        type(ui_->tb_lineEdit_hole_d0, "39");
        // Setting a text that is already there emits no textChanged, so nothing is recomputed and
        // 0.0196 stays, although 1000 holes of 39 mm would give 1.1946.
        ui_->tb_lineEdit_real_holes->setText("1000");
        QCOMPARE(ui_->tb_lineEdit_real_kong_area->text(), QStringLiteral("0.0196"));
        type(ui_->tb_lineEdit_hole_d0, "inf");
        // This time the count does change, but d0 is not finite, so the old area is kept.
        ui_->tb_lineEdit_real_holes->setText("1234");
        QCOMPARE(ui_->tb_lineEdit_real_kong_area->text(), QStringLiteral("0.0196"));
        // An empty count clears the area even though d0 is still "inf"; the missing count takes
        // precedence over the unusable diameter.
        ui_->tb_lineEdit_real_holes->clear();
        QVERIFY(ui_->tb_lineEdit_real_kong_area->text().isEmpty());
    }

    // ---------------------------------------------------------------------------------
    // The input check

    void check_data() {
        QTest::addColumn<QString>("arrangement");
        // d0, t, t', h', Wc, Ws, Ws', lw, Wd joined by '|'
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("failures");
        // t' and h' are empty here and still cause no report, because they do not apply to an
        // equilateral arrangement.
        const QString good = QStringLiteral("5|15|||60|70|70|700|142.929");
        QTest::newRow("all good") << "正三角顺排" << good << QStringList{};
        // Eight bars make nine empty fields. Only seven are reported: t' and h' are asked for in
        // the isosceles arrangement alone, where t is skipped in turn.
        QTest::newRow("start: all empty") << "正三角顺排"
                                          << "||||||||"
                                          << QStringList{"孔径d0中含有非数字(或空)",
                                                         "孔心距t中含有非数字(或空)",
                                                         "无效区宽度Wc中含有非数字(或空)",
                                                         "溢流堰前安定区宽度Ws中含有非数字(或空)",
                                                         "进口堰后安定区宽度Ws'中含有非数字(或空)",
                                                         "堰长lw中含有非数字(或空)",
                                                         "降液管宽度Wd中含有非数字(或空)"};
        QTest::newRow("d0 and Wc empty")
            << "正三角叉排"
            << "|15||||70|70|700|142.929"
            << QStringList{"孔径d0中含有非数字(或空)", "无效区宽度Wc中含有非数字(或空)"};
        QTest::newRow("isosceles without t', h'")
            << "等腰三角叉排"
            << "5||||60|70|70|700|142.929"
            << QStringList{"等腰三角形底边长t'中含有非数字(或空)",
                           "等腰三角形高h'中含有非数字(或空)"};
        QTest::newRow("isosceles good") << "等腰三角叉排"
                                        << "5||20|17|60|70|70|700|142.929" << QStringList{};
        // The pitch must be strictly greater than d0; equality already fails, and 5.01 in the next
        // row passes.
        QTest::newRow("pitch equal to d0")
            << "正三角顺排"
            << "5|5|||60|70|70|700|142.929" << QStringList{"孔中心距t不能小于等于孔直径d0"};
        QTest::newRow("pitch just above d0") << "正三角顺排"
                                             << "5|5.01|||60|70|70|700|142.929" << QStringList{};
        // One value can break two rules: t' = 1 is reported against d0 and again against its lower
        // bound. The comparisons with d0 come before the bounds, and the order of the list is part
        // of the expectation.
        QTest::newRow("base equal to d0, both bounds")
            << "等腰三角叉排"
            << "1||1|1|60|70|70|700|142.929"
            << QStringList{"等腰三角形底边长t'不能小于等于孔直径d0",
                           "等腰三角形高h'过小，注：软件中长度单位均为mm",
                           "等腰三角形底边长t'过小，注：软件中长度单位均为mm"};
        // The bounds are exclusive: 0.1 for d0 and 1 for the others already count as too small.
        // Ws' is also 1 here, and in the next row too, and is not reported. The pitch of 1 exceeds
        // d0 = 0.1, so no comparison failure joins in.
        QTest::newRow("lower bounds at 1 and 0.1")
            << "正三角顺排"
            << "0.1|1|||1|1|1|1|1" << QStringList{"无效区宽度Wc过小，注：软件中长度单位均为mm",
                                                  "安定区宽度Ws过小，注：软件中长度单位均为mm",
                                                  "堰长lw过小，注：软件中长度单位均为mm",
                                                  "降液宽度Wd过小，注：软件中长度单位均为mm",
                                                  "孔中心距t过小，注：软件中长度单位均为mm",
                                                  "孔径d0过小，注：软件中长度单位均为mm"};
        QTest::newRow("just above the bounds")
            << "正三角顺排"
            << "0.11|1.0001|||1.0001|1.0001|1|1.0001|1.0001" << QStringList{};
        QTest::newRow("Wc negative") << "正三角顺排"
                                     << "5|15|||-3|70|70|700|142.929"
                                     << QStringList{"无效区宽度Wc过小，注：软件中长度单位均为mm"};
        // The marker that the coupling rules write is treated like any other text that is not a
        // number, and no bound is reported for the same field on top of that.
        QTest::newRow("no real solution")
            << "正三角顺排"
            << "5|15|||60|70|70|无实数解|无实数解"
            << QStringList{"堰长lw中含有非数字(或空)", "降液管宽度Wd中含有非数字(或空)"};
        // -Infinity lies below any bound and yet is reported only as not a number, so the number
        // rule comes first and ends the matter for that field.
        QTest::newRow("non-finite values fail their number rule")
            << "正三角顺排"
            << "inf|15|||nan|70|70|-Infinity|NaN"
            << QStringList{"孔径d0中含有非数字(或空)", "无效区宽度Wc中含有非数字(或空)",
                           "堰长lw中含有非数字(或空)", "降液管宽度Wd中含有非数字(或空)"};
        // The blank before the first 70 is a full-width one, so trimming has to cover more than
        // the ASCII space.
        QTest::newRow("blanks around numbers")
            << "正三角顺排"
            << " 5 |15|||60 |　70|70|700|142.929" << QStringList{};
    }
    void check() {
        QFETCH(QString, arrangement);
        QFETCH(QString, fields);
        QFETCH(QStringList, failures);
        // split() keeps empty parts by default, which the table relies on to leave fields blank.
        // The size check that follows protects the indexing up to f[8].
        const QStringList f = fields.split(QLatin1Char('|'));
        QCOMPARE(f.size(), 9);
        // The members are filled by position and all are QString, so two swapped fields would
        // still compile. The order here, the order in the struct and the comment on the column
        // have to stay in step.
        TrayCheckInput in{arrangement, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
        QCOMPARE(check_tray_input(in).failures(), failures);
    }

    // Pins the exact wording, indentation and line breaks. An empty list gives the single good
    // line; otherwise the failures are numbered from 1 in the order given. Both forms end with a
    // line break.
    void check_reports() {
        QCOMPARE(
            check_report_text({}),
            QStringLiteral("ℹ️数据检查完成,结果如下：\n       ✅数据合理\n"));
        QCOMPARE(
            check_report_text({"a", "b"}),
            QStringLiteral("ℹ️数据检查完成,结果如下：\n    ❌1.a\n    ❌2.b\n"));
    }

    void check_on_the_form() {
        // Nothing has been typed in the new window, so this matches the "all empty" row of the
        // table, now read from the widgets.
        tb_check_data(ui_);
        QStringList lines = ui_->tb_plainTextEdit_messageboard->toPlainText().split('\n');
        QCOMPARE(lines.size(), 10); // stamp, heading, seven failures, the final line break
        // Only the length of the stamp is fixed, not its content.
        QCOMPARE(lines.at(0).size(), 24);
        QCOMPARE(lines.at(1), QStringLiteral("ℹ️数据检查完成,结果如下："));
        QCOMPARE(lines.at(2), QStringLiteral("    ❌1.孔径d0中含有非数字(或空)"));
        // The stamp and the heading take indexes 0 and 1, so failure n stands at index n + 1, and
        // the seventh at 8.
        QCOMPARE(lines.at(8), QStringLiteral("    ❌7.降液管宽度Wd中含有非数字(或空)"));
        QVERIFY(lines.at(9).isEmpty());
        // Besides the text on the board, the check leaves its verdict in the state that belongs to
        // this form, which is looked up through ui_.
        QVERIFY(!state_of(ui_).tb_is_data_right);
    }
};

// This defines a main() of its own, so the file builds into a test program separate from that of
// test_form.cpp.
QTEST_MAIN(RulesTest)
#include "test_rules.moc"
