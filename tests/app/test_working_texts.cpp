// The working texts of the three calculation tabs show every number at the precision the
// typed values carry: no binary remainder such as 1.4700000000000002 on the board or in the
// report, while the calculation itself runs on the unrounded doubles.
#include "common/desktop.h"
#include "common/fonts.h"
#include "common/numbers.h"
#include "graphical/fig_cal_solution.h"
#include "plate_by_plate/cal_solution.h"
#include "shortcut/integrated_main_window.h"
#include "shortcut/jll_solution.h"
#include "shortcut/ui_shortcut_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A run of six or more 0s or 9s after a decimal point: the trace of a binary remainder.
QString noise_in(const QString& text) {
    static const QRegularExpression noise(QStringLiteral("\\d\\.\\d*(0{6,}|9{6,})\\d*"));
    const QRegularExpressionMatch m = noise.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

std::vector<double> numbers(const QStringList& texts) {
    std::vector<double> out;
    for (const QString& t : texts) {
        out.push_back(*qv::to_finite(t));
    }
    return out;
}

// Typed values of a binary mixture of constant relative volatility 2.47, to 3 decimals as a
// user's table holds them.
graphical::PointList vle_of_alpha_247() {
    graphical::PointList out;
    for (int i = 0; i <= 10; ++i) {
        const double x = i / 10.0;
        out.push_back({x, qv::round_to(2.47 * x / (1 + 1.47 * x), 3)});
    }
    return out;
}

QString working_text(int tab, const QStringList& inputs) {
    const std::vector<double> v = numbers(inputs);
    if (tab == 2) {
        plate_by_plate::CalSolution s(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        return s.cal() > 0 ? s.cal_text : QStringLiteral("stopped: ") + s.stop_reason;
    }
    if (tab == 3) {
        graphical::FigPar p;
        p.xd = v[0];
        p.xw = v[1];
        p.distill_k = v[2];
        p.distill_b = v[3];
        p.strip_k = v[4];
        p.strip_b = v[5];
        p.equil_data = vle_of_alpha_247();
        graphical::FigCalSolution s(p);
        return s.fig_cal() > 0 ? s.build_distribution()
                               : QStringLiteral("stopped: ") + s.stop_reason;
    }
    shortcut::JllSololution s;
    s.sec_init(v[0], v[1], v[2], v[3], v[4], v[5], -1.0, false);
    if (!s.cal_jll()) {
        return QStringLiteral("stopped: ") + s.error_text;
    }
    s.create_cal_text();
    return s.cal_text;
}

} // namespace

class TestWorkingTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(qv::set_font(*qApp)); }

    void texts_carry_typed_precision_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("piece");
        // Plate by plate: xf, xd, xw, α, rectifying k and b, stripping k and b.
        QTest::newRow("tab 2 alpha 2.47")
            << 2 << QStringList{"0.4", "0.97", "0.02", "2.47", "0.7", "0.291", "1.3", "-0.006"}
            << "=2.47xₙ/(1+(2.47-1)xₙ)";
        QTest::newRow("tab 2 tenths")
            << 2 << QStringList{"0.5", "0.9", "0.1", "3.3", "0.7", "0.27", "1.3", "-0.03"}
            << "=0.7x₂+0.27=0.7×";
        // Graphical: xd, xw, rectifying k and b, stripping k and b, on the table of α 2.47.
        QTest::newRow("tab 3 alpha 2.47 table")
            << 3 << QStringList{"0.9", "0.1", "0.6", "0.36", "1.5", "-0.05"}
            << "理论塔板1,(x₁,y₁)=(";
        QTest::newRow("tab 3 tenths")
            << 3 << QStringList{"0.9", "0.1", "0.7", "0.27", "1.3", "-0.03"} << "再沸器出口,";
        // Shortcut: xf, xd, xw, q, R/Rmin, α.
        QTest::newRow("tab 4 alpha 2.47")
            << 4 << QStringList{"0.4", "0.97", "0.02", "1.2", "1.6", "2.47"}
            << "= 2.47x/(1+1.47x)，联立";
        QTest::newRow("tab 4 alpha 1.15")
            << 4 << QStringList{"0.5", "0.95", "0.05", "1", "1.5", "1.15"}
            << "= 1.15x/(1+0.15x)，联立";
        QTest::newRow("tab 4 alpha 3.3")
            << 4 << QStringList{"0.5", "0.95", "0.05", "0.3", "1.7", "3.3"}
            << "= 3.3x/(1+2.3x)，联立";
        QTest::newRow("tab 4 alpha 2.4735")
            << 4 << QStringList{"0.4", "0.97", "0.0235", "1.2", "1.6", "2.4735"}
            << "= 2.4735x/(1+1.4735x)，联立";
        QTest::newRow("tab 4 whole alpha")
            << 4 << QStringList{"0.5", "0.95", "0.05", "1", "1.5", "3"} << "= 3.0x/(1+2.0x)，联立";
    }
    void texts_carry_typed_precision() {
        QFETCH(int, tab);
        QFETCH(QStringList, inputs);
        QFETCH(QString, piece);
        const QString text = working_text(tab, inputs);
        QVERIFY2(!text.startsWith(QStringLiteral("stopped")), qPrintable(text));
        if (tab == 2) {
            // Every stage names its own subscript.
            piece.replace(QStringLiteral("ₙ"), QStringLiteral("₁"));
        }
        QVERIFY2(text.contains(piece), qPrintable(text));
        QVERIFY2(noise_in(text).isEmpty(), qPrintable(noise_in(text) + QLatin1Char('\n') + text));
    }

    // The value computed on is not rounded: only its text is.
    void calculation_unchanged() {
        shortcut::JllSololution s;
        s.sec_init(0.4, 0.97, 0.02, 1.2, 1.6, 2.47, -1.0, false);
        QVERIFY(s.cal_jll());
        QCOMPARE(s.xq, 0.444);
        QCOMPARE(s.NT_round, 13LL);
    }

    // Tab 4 as a user drives it: the board and the report show 1.47.
    void tab_4_board_and_report() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("简洁法计算过程.docx"));
        qv::desktop::set_save_path_asker(
            [&path](QWidget*, const QString&, const QString&, const QString&) { return path; });
        qv::desktop::set_file_opener([](const QString&) { return true; });
        shortcut::IntegratedMainWindow w(nullptr);
        w.central_widget->show();
        const QStringList inputs{"0.4", "0.97", "0.02", "1.2", "1.6", "2.47"};
        QLineEdit* const edits[6] = {w.ui->idc_lineEdit_XF_LK,   w.ui->idc_lineEdit_XD_LK,
                                     w.ui->idc_lineEdit_XW_LK,   w.ui->idc_lineEdit_q,
                                     w.ui->idc_lineEdit_rvsrmin, w.ui->idc_lineEdit_alpha};
        for (int i = 0; i < 6; ++i) {
            QTest::keyClicks(edits[i], inputs[i]);
        }
        QTest::mouseClick(w.ui->idc_pushButton_cal, Qt::LeftButton);
        const QString board = w.ui->idc_plainTextEdit_display->toPlainText();
        const QString piece = QStringLiteral("2.47x/(1+(2.47-1)x) = 2.47x/(1+1.47x)");
        QVERIFY2(board.contains(piece), qPrintable(board));
        QVERIFY2(noise_in(board).isEmpty(), qPrintable(noise_in(board)));

        QTest::mouseClick(w.ui->idc_pushButton_savedocx, Qt::LeftButton);
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, docx\n"
                                 "d = docx.Document(sys.argv[1])\n"
                                 "sys.stdout.buffer.write("
                                 "'\\n'.join(p.text for p in d.paragraphs).encode('utf-8'))\n"),
                  path});
        QVERIFY(py.waitForFinished(30000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QString report = QString::fromUtf8(py.readAllStandardOutput());
        QVERIFY2(report.contains(piece), qPrintable(report));
        QVERIFY2(noise_in(report).isEmpty(), qPrintable(noise_in(report)));
    }
};

QTEST_MAIN(TestWorkingTexts)
#include "test_working_texts.moc"
