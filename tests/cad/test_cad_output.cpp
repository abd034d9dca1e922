// What leaves the engine, read by real readers: DXF through ezdxf (and its audit), PDF
// through poppler.

#include "cad/cad.h"
#include "cad/engine/engine.h"
#include "cad/engine/plot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace cad;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Prints one JSON object: the audit's errors, the layers, and per model-space entity its
// type, layer, text and (for dimensions) measurement and the texts of its geometry block.
const char* kReader = R"PY(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
out = {"errors": [str(e) for e in auditor.errors], "encoding": doc.encoding,
       "layers": [l.dxf.name for l in doc.layers],
       "dimstyles": [s.dxf.name for s in doc.dimstyles], "entities": [],
       "header": {k: doc.header.get("$" + k) for k in ("DIMSTYLE", "DIMTXT", "DIMASZ", "DIMGAP")}}
for e in doc.modelspace():
    item = {"type": e.dxftype(), "layer": e.dxf.layer}
    if e.dxftype() == "TEXT":
        item["text"] = e.dxf.text
        item["height"] = e.dxf.height
    elif e.dxftype() == "MTEXT":
        item["text"] = e.text
        item["height"] = e.dxf.char_height
    elif e.dxftype() == "DIMENSION":
        item["measurement"] = e.get_measurement()
        item["text"] = e.dxf.get("text", "")
        block = e.get_geometry_block()
        item["block"] = [] if block is None else [
            (g.text if g.dxftype() == "MTEXT" else g.dxftype()) for g in block]
    elif e.dxftype() == "INSERT":
        item["name"] = e.dxf.name
    elif e.dxftype() == "CIRCLE":
        item["radius"] = e.dxf.radius
    out["entities"].append(item)
print(json.dumps(out, ensure_ascii=False))
)PY";

// Runs kReader on the drawing and parses the object it prints. Failure to start, a timeout, a
// Python exception or unparsable output all give an empty object. Callers must rule that out
// first, because an empty object also has an "errors" array of size 0 and would pass for a clean
// audit.
QJsonObject read_with_ezdxf(const QString& path) {
    QProcess p;
    // With -c, Python puts "-c" in sys.argv[0], so the path arrives as sys.argv[1], where the
    // script looks for it.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    // The script prints Chinese text as raw characters (ensure_ascii=False), so this relies on
    // Python's standard output being UTF-8, the encoding fromJson expects.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Runs a program to its end, for up to 60 seconds, and reports whether it exited normally with
// code 0. On failure *out is left untouched.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return false;
    }
    if (out) {
        *out = p.readAllStandardOutput();
    }
    return true;
}

// Pixel counts and the inclusive bounding box of the dark pixels of a rendered page. The two
// counts are independent: a pure red pixel has lightness 127 and high saturation, so it adds to
// both.
struct Ink {
    int dark = 0;
    int coloured = 0;
    // The bounds start inverted so that the first dark pixel sets both ends. On a page with no ink
    // they stay that way (max -1), so the box has a meaning only when dark > 0.
    int min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
};

// Renders the first page with pdftoppm and counts the inked pixels.
Ink ink_of(const QString& pdf) {
    Ink ink;
    // With -singlefile, pdftoppm adds just ".png" to the prefix and no page number, so the image
    // is "<pdf>.page.png". It is left on disk, and the width factor test opens it again by that
    // name.
    const QString prefix = pdf + QStringLiteral(".page");
    if (!run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
              QStringLiteral("-singlefile"), pdf, prefix})) {
        // A failed rendering looks like a blank page, with dark == 0. Callers catch it by asking
        // for a minimum of dark pixels before they use the bounds.
        return ink;
    }
    QImage img(prefix + QStringLiteral(".png"));
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The cut at 230 drops the palest anti-aliased edge pixels, which would otherwise
            // widen the box.
            if (c.lightness() < 230) {
                ++ink.dark;
                ink.min_x = std::min(ink.min_x, x);
                ink.max_x = std::max(ink.max_x, x);
                ink.min_y = std::min(ink.min_y, y);
                ink.max_y = std::max(ink.max_y, y);
            }
            // The floor on value keeps near-black pixels out: (10, 0, 0) has full saturation but a
            // value of 10, and would count as colour in a monochrome plot.
            if (c.saturation() > 80 && c.value() > 60) {
                ++ink.coloured;
            }
        }
    }
    return ink;
}

} // namespace

class CadOutputTest : public QObject {
    Q_OBJECT

private:
    // Holds the templates' copies and what the tests write, and is deleted together with the test
    // object.
    QTemporaryDir dir_;
    // The working directory from before the tests, put back at the end so that the process no
    // longer stands in dir_ when it is deleted.
    QString previous_;

private slots:
    // Moves the process into the temporary directory, because the tests name templates and outputs
    // by relative paths such as "kevra/fig.dxf" and "out/large.dxf". The templates are copied
    // there from the run directory, so the drawing tests open copies.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        // QFile::copy creates no directories, so the target must exist before the loop.
        QDir().mkpath(QStringLiteral("kevra"));
        for (const char* name : {"c - COPY.dxf", "c-tb.dxf", "fig.dxf"}) {
            QVERIFY(QFile::copy(QStringLiteral(QV_RUN_DIR "/kevra/") + QLatin1String(name),
                                QStringLiteral("kevra/") + QLatin1String(name)));
        }
    }
    void cleanupTestCase() { QDir::setCurrent(previous_); }

    // A drawing many times the writer's chunk reads back whole and in order.
    void a_large_drawing_reads_back_whole_in_ezdxf() {
        // Each circle gets its own radius, and the layers alternate, so a lost, repeated or
        // swapped entity shows up at its index when the file is read back.
        CadSession s;
        TemplateOptions o;
        o.template_path = QStringLiteral("kevra/c - COPY.dxf");
        open_cad_template(s, o);
        // The QtTest check macros return from the function on failure, so the session is released
        // by a guard. The guard is not dismissed, so the abort also runs after a successful
        // finish_cad_drawing.
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        // The template may bring entities of its own. They come first in the file, so circle i is
        // expected at index before + i.
        const int before = s.model_space->Count();
        constexpr int kCircles = 30000;
        for (int i = 0; i < kCircles; ++i) {
            // Steps of 1/1024 are exact in binary and take at most ten decimals: i = 1 gives
            // 1.0009765625. Neighbouring radii differ by far more than the tolerance of QCOMPARE,
            // so a neighbour cannot pass for the right circle.
            s.model_space->AddCircle(point_variant(i, -i, 0), 1 + i / 1024.0)
                ->SetLayer(i % 2 ? QStringLiteral("设备轮廓线") : QStringLiteral("中心线"));
        }
        QDir().mkpath(QStringLiteral("out"));
        finish_cad_drawing(s, QStringLiteral("out/large.dxf"));
        // A floor of about 100 bytes for each of the 30000 circles, which confirms that the file
        // really is large before its content is judged.
        QVERIFY(QFileInfo(QStringLiteral("out/large.dxf")).size() > 3000000);
        const QJsonObject r = read_with_ezdxf(dir_.filePath(QStringLiteral("out/large.dxf")));
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value("errors").toArray().size(), 0);
        const QJsonArray ents = r.value("entities").toArray();
        QCOMPARE(ents.size(), before + kCircles);
        for (int i = 0; i < kCircles; ++i) {
            const QJsonObject e = ents.at(before + i).toObject();
            QCOMPARE(e.value("type").toString(), QStringLiteral("CIRCLE"));
            QCOMPARE(e.value("radius").toDouble(), 1 + i / 1024.0);
            QCOMPARE(e.value("layer").toString(),
                     i % 2 ? QStringLiteral("设备轮廓线") : QStringLiteral("中心线"));
        }
    }

    void a_saved_drawing_reads_back_in_ezdxf() {
        CadSession s;
        TemplateOptions o;
        o.template_path = QStringLiteral("kevra/c - COPY.dxf");
        open_cad_template(s, o);
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        ModelSpace& ms = *s.model_space;
        // The style must agree with the factor 30 given to cad_scaling below. After scaling, the
        // long dimension measures 11800 / 30 = 393.33, and the style's linear factor has to bring
        // the shown text back to 11800.
        s.doc->SetActiveDimStyle(s.doc->DimStyles().Item(QStringLiteral("qv1-30")));
        ms.AddLine(point_variant(-800, 0, 0), point_variant(-800, -11800, 0))
            ->SetLayer(QStringLiteral("设备轮廓线"));
        ms.AddCircle(point_variant(0, -3000, 0), 300)->SetLayer(QStringLiteral("设备轮廓线"));
        ms.AddArc(point_variant(0, 0, 0), 800, 0, kPi);
        // The second point is the major axis as a vector from the centre, and 0.5 is the ratio of
        // minor to major axis. With the angles 0 to pi this is the upper half of an ellipse 1600
        // wide, rising to 400.
        EntityPtr e = ms.AddEllipse(point_variant(0, 0, 0), point_variant(800, 0, 0), 0.5);
        e->SetStartAngle(0);
        e->SetEndAngle(kPi);
        EntityPtr mt = ms.AddMText(point_variant(900, -5000, 0), 0, QStringLiteral("进料口 N2"));
        mt->SetHeight(105);
        mt->SetLayer(QStringLiteral("文本"));
        ms.AddText(QStringLiteral("∅57.0×3.5"), point_variant(900, -5500, 0), 105)
            ->SetLayer(QStringLiteral("文本"));
        ms.AddDimAligned(point_variant(800, 0, 0), point_variant(800, -11800, 0),
                         point_variant(1800, -5900, 0))
            ->SetLayer(QStringLiteral("标注"));
        // At angle 0 the dimension measures along x alone: from -800 to 800 is 1600, although the
        // points also differ by 500 in y and lie about 1676 apart. The expected text "1600"
        // depends on this.
        ms.AddDimRotated(point_variant(-800, 0, 0), point_variant(800, 500, 0),
                         point_variant(0, 1500, 0), 0);
        ms.InsertBlock(point_variant(-800, -450, 0), QStringLiteral("偶数板"), 160, 45, 1, 0);
        // Everything above is drawn at full size and shrunk here to the sheet, 30 times about the
        // origin. The radius 300 becomes 10 and the text height 105 becomes 3.5, which are the
        // values checked after reading.
        cad_scaling(s.model_space, 30, point_variant(0, 0, 0));

        QDir().mkpath(QStringLiteral("out"));
        finish_cad_drawing(s, QStringLiteral("out/精馏塔.dxf"));
        const QJsonObject r = read_with_ezdxf(dir_.filePath(QStringLiteral("out/精馏塔.dxf")));
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value("errors").toArray().size(), 0);
        QCOMPARE(r.value("encoding").toString(), QStringLiteral("gbk"));
        const QJsonArray layers = r.value("layers").toArray();
        for (const char* name : {"设备轮廓线", "中心线", "标注", "文本", "虚线"}) {
            QVERIFY2(layers.contains(QString::fromUtf8(name)), name);
        }
        // This drawing does not use the style qv1-70, so finding it shows that the template's
        // other styles survive saving too.
        QVERIFY(r.value("dimstyles").toArray().contains(QStringLiteral("qv1-70")));

        const QJsonArray ents = r.value("entities").toArray();
        QStringList types;
        for (const auto& v : ents) {
            types << v.toObject().value("type").toString();
        }
        // The list is exact and in the order of the Add calls, so this template's model space must
        // be empty to begin with. The fixed indices below rely on that order: 4 is the MTEXT, 6
        // and 7 the dimensions, 8 the block reference.
        QCOMPARE(types, (QStringList{"LINE", "CIRCLE", "ARC", "ELLIPSE", "MTEXT", "TEXT",
                                     "DIMENSION", "DIMENSION", "INSERT"}));
        QCOMPARE(ents[0].toObject().value("layer").toString(), QStringLiteral("设备轮廓线"));
        QCOMPARE(ents[1].toObject().value("radius").toDouble(), 10.0);
        QCOMPARE(ents[4].toObject().value("text").toString(), QStringLiteral("进料口 N2"));
        QCOMPARE(ents[4].toObject().value("layer").toString(), QStringLiteral("文本"));
        QCOMPARE(ents[4].toObject().value("height").toDouble(), 3.5);
        // The diameter sign travels as AutoCAD's control code.
        QCOMPARE(ents[5].toObject().value("text").toString(), QStringLiteral("%%c57.0×3.5"));
        const QJsonObject dim = ents[6].toObject();
        QCOMPARE(dim.value("layer").toString(), QStringLiteral("标注"));
        // 11800 / 30 has no exact binary form, so the measurement is compared with a small
        // absolute tolerance.
        QVERIFY2(std::fabs(dim.value("measurement").toDouble() - 11800.0 / 30) < 1e-9,
                 qPrintable(QString::number(dim.value("measurement").toDouble())));
        // The geometry block shows the full-size length for viewers that do not regenerate.
        const QJsonArray block = dim.value("block").toArray();
        QVERIFY(block.contains(QStringLiteral("11800")));
        // The full-size value is also the dimension's own text, for viewers that ignore the
        // style's linear factor and would show the measured 393 of the sheet.
        QCOMPARE(dim.value("text").toString(), QStringLiteral("11800"));
        QCOMPARE(ents[7].toObject().value("text").toString(), QStringLiteral("1600"));
        QVERIFY(block.contains(QStringLiteral("LINE")));
        QVERIFY(block.contains(QStringLiteral("SOLID")));
        QVERIFY(ents[7].toObject().value("block").toArray().contains(QStringLiteral("1600")));
        QCOMPARE(ents[8].toObject().value("name").toString(), QStringLiteral("偶数板"));
        // The header's dimension settings are the style's, for readers that draw every
        // dimension with them.
        const QJsonObject header = r.value("header").toObject();
        QCOMPARE(header.value("DIMSTYLE").toString(), QStringLiteral("qv1-30"));
        QCOMPARE(header.value("DIMTXT").toDouble(), 3.5);
        QCOMPARE(header.value("DIMASZ").toDouble(), 3.0);
        QCOMPARE(header.value("DIMGAP").toDouble(), 1.0);

        // And the engine reads its own file back with the same content.
        ApplicationPtr app = start_application();
        DocumentPtr back = app->Documents().Open(dir_.filePath(QStringLiteral("out/精馏塔.dxf")));
        // Closes the document before quitting the application, also when one of the checks below
        // returns early.
        auto back_guard = qScopeGuard([&] {
            back->Close(false);
            app->Quit();
        });
        const std::vector<EntityPtr> again = back->ModelSpace()->Entities();
        QCOMPARE(again.size(), size_t(9));
        // The reader turns the control code %%c back into the diameter sign, so the text makes the
        // round trip unchanged.
        QCOMPARE(again[5]->TextString(), QStringLiteral("∅57.0×3.5"));
        QCOMPARE(again[4]->TextString(), QStringLiteral("进料口 N2"));
        QVERIFY(std::fabs(again[6]->Measurement() - 11800.0 / 30) < 1e-9);
        QCOMPARE(again[8]->Name(), QStringLiteral("偶数板"));
        QVERIFY(again[2]->ObjectID() != 0);
    }

    void the_header_takes_the_dimensions_text_height_data() {
        QTest::addColumn<int>("dimensions");
        QTest::addColumn<int>("raised"); // how many of them get the text height 6
        QTest::addColumn<double>("dimtxt");
        QTest::newRow("no dimension: the active style's") << 0 << 0 << 3.5;
        QTest::newRow("all in the style's height") << 3 << 0 << 3.5;
        QTest::newRow("all raised") << 3 << 3 << 6.0;
        // The raised dimensions are the first ones drawn, so here the last one keeps 3.5. A header
        // taken from the last dimension would fail this row.
        QTest::newRow("most raised") << 3 << 2 << 6.0;
        // The reverse case: the first dimension is raised but outvoted two to one, so a header
        // taken from the first dimension, or from the largest height, would give 6 and fail.
        QTest::newRow("most in the style's height") << 3 << 1 << 3.5;
    }
    void the_header_takes_the_dimensions_text_height() {
        // The tray template's styles write 3.5 high; a tray drawing gives its dimensions the
        // sheet's height. The header says what most of the dimensions show.
        QFETCH(int, dimensions);
        QFETCH(int, raised);
        QFETCH(double, dimtxt);
        CadSession s;
        TemplateOptions o;
        o.template_path = QStringLiteral("kevra/c-tb.dxf");
        open_cad_template(s, o);
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        s.doc->SetActiveDimStyle(s.doc->DimStyles().Item(QStringLiteral("tb1-8")));
        for (int i = 0; i < dimensions; ++i) {
            EntityPtr d = s.model_space->AddDimAligned(point_variant(0, 100 * i, 0),
                                                       point_variant(400, 100 * i, 0),
                                                       point_variant(200, 100 * i + 40, 0));
            if (i < raised)
                d->SetTextHeight(6);
        }
        QDir().mkpath(QStringLiteral("out"));
        finish_cad_drawing(s, QStringLiteral("out/header.dxf"));
        // The result is not tested for being empty here, but a failed read still fails the test:
        // DIMSTYLE would come back as an empty string.
        const QJsonObject header = read_with_ezdxf(dir_.filePath(QStringLiteral("out/header.dxf")))
                                       .value("header")
                                       .toObject();
        QCOMPARE(header.value("DIMSTYLE").toString(), QStringLiteral("tb1-8"));
        QCOMPARE(header.value("DIMTXT").toDouble(), dimtxt);
        // Arrow size and gap are the same in every row, so the majority height must change DIMTXT
        // and leave the style's other settings alone.
        QCOMPARE(header.value("DIMASZ").toDouble(), 2.5);
        QCOMPARE(header.value("DIMGAP").toDouble(), 1.0);
    }

    // In the rows, plot type 1 is the drawing's extents and 2 its limits, rotation 1 is a quarter
    // turn, and an empty style name plots without a style sheet, which keeps the colours.
    void the_stage_diagram_plots_to_pdf_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("type");
        QTest::newRow("monochrome extents") << "monochrome.ctb" << 0 << 1;
        QTest::newRow("colour extents") << "" << 0 << 1;
        QTest::newRow("monochrome limits") << "monochrome.ctb" << 0 << 2;
        QTest::newRow("monochrome extents turned") << "monochrome.ctb" << 1 << 1;
    }
    void the_stage_diagram_plots_to_pdf() {
        QFETCH(QString, style);
        QFETCH(int, rotation);
        QFETCH(int, type);
        CadSession s;
        TemplateOptions o;
        o.template_path = QStringLiteral("kevra/fig.dxf");
        open_cad_template(s, o);
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        // A flat list of x, y, z triples: five points rising from (0, 0) to (1, 1).
        EntityPtr curve =
            s.model_space->AddPolyline({0, 0, 0, 0.1, 0.3, 0, 0.3, 0.6, 0, 0.6, 0.85, 0, 1, 1, 0});
        EntityPtr step =
            s.model_space->AddLine(point_variant(0.9, 0.9, 0), point_variant(0.7, 0.9, 0));
        // Colours 1 and 5 are red and blue in the AutoCAD index. They give the colour row its
        // saturated pixels and the monochrome rows something to turn black.
        step->SetColor(1);
        curve->SetColor(5);
        if (rotation == 1) {
            // A wide drawing: a quarter turn must stand it upright on the page.
            s.model_space->AddLine(point_variant(-1.5, 0.5, 0), point_variant(2.5, 0.5, 0));
        }
        QDir().mkpath(QStringLiteral("pdf"));
        // The row's name is part of the file name, so the rows do not see one another's plots.
        const QString dxf =
            dir_.filePath(QStringLiteral("pdf/%1.dxf").arg(QTest::currentDataTag()));
        const QString pdf = QString(dxf).replace(QLatin1String(".dxf"), QLatin1String(".pdf"));
        // A PDF of the same name from an earlier run: the new plot must be told from it.
        {
            // The inner scope closes the file, and so flushes it, before its stamp is taken. A
            // later flush could change the file and make the stale PDF look new.
            QFile stale(pdf);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("%PDF-1.4 stale");
        }
        const FileStamp before = file_stamp(pdf);
        QVERIFY(before.exists);
        // Checks the detector itself: an untouched file must not count as new, or the same check
        // after plotting would prove nothing.
        QVERIFY(!is_new_file(pdf, before));
        // A failing check inside the callback returns from the lambda alone and the test goes on.
        // The flag then stays false, and the QVERIFY after the call stops the test.
        bool plotted = false;
        // The callback works on s.doc, so it has to run while finish_cad_drawing still holds the
        // document open.
        finish_cad_drawing(s, dxf, FinishOptions{}, [&] {
            Layout& layout = s.doc->ActiveLayout();
            layout.SetConfigName(QStringLiteral("DWG To PDF.pc3"));
            layout.SetStyleSheet(style);
            layout.SetPlotWithLineweights(true);
            layout.SetPlotRotation(rotation);
            layout.SetPlotType(type);
            layout.SetCenterPlot(true);
            // The plot refuses to overwrite the drawing itself.
            QVERIFY_THROWS_EXCEPTION(Error, s.doc->Plot().PlotToFile(dxf));
            plotted = s.doc->Plot().PlotToFile(pdf);
        });
        QVERIFY(plotted);
        QVERIFY(is_new_file(pdf, before));
        QByteArray info;
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}, &info));
        QVERIFY2(QString::fromUtf8(info).contains(QRegularExpression("Pages:\\s+1\n")),
                 info.constData());
        // A4 landscape is 841.89 x 595.28 points, and the pattern also accepts whole or rounded
        // numbers. The turned row expects the same page, since the rotation turns the drawing and
        // not the paper.
        QVERIFY2(QString::fromUtf8(info).contains(
                     QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts")),
                 info.constData());
        const Ink ink = ink_of(pdf);
        QVERIFY2(ink.dark > 200, qPrintable(QString::number(ink.dark)));
        if (style.isEmpty()) {
            QVERIFY(ink.coloured > 10);
        } else {
            QCOMPARE(ink.coloured, 0);
        }
        // Centred on the page (landscape A4 at 40 dpi: 468 x 331 pixels).
        const double cx = (ink.min_x + ink.max_x) / 2.0, cy = (ink.min_y + ink.max_y) / 2.0;
        QVERIFY2(std::fabs(cx - 234) < 25 && std::fabs(cy - 165) < 25,
                 qPrintable(QStringLiteral("%1 %2").arg(cx).arg(cy)));
        // The drawing is wider than high; a quarter turn makes it higher than wide.
        const int w = ink.max_x - ink.min_x, h = ink.max_y - ink.min_y;
        if (rotation == 1) {
            QVERIFY(h > w);
        } else {
            // The factor leaves some slack for a drawing that is nearly square: the height may
            // reach about 1.1 times the width.
            QVERIFY(w > h * 0.9);
        }
    }

    void drawings_written_by_ezdxf_open_in_the_engine_data() {
        QTest::addColumn<QString>("version");
        // The older format is written in a code page that lacks these Chinese characters, so ezdxf
        // writes them as \U+XXXX escapes, for instance \U+8BBE for the first character of the
        // layer name. The engine has to decode them to the same strings that the other row carries
        // as UTF-8.
        QTest::newRow("R2000, code page with escapes") << "R2000";
        QTest::newRow("R2018, UTF-8") << "R2018";
    }
    void drawings_written_by_ezdxf_open_in_the_engine() {
        QFETCH(QString, version);
        const QString path = dir_.filePath(QStringLiteral("ezdxf-%1.dxf").arg(version));
        const char* writer = R"PY(
import sys, ezdxf
doc = ezdxf.new(sys.argv[2])
doc.layers.add("设备轮廓线", color=7)
block = doc.blocks.new("偶数板")
block.add_line((0, 0), (10, 0))
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "设备轮廓线"})
msp.add_text("塔顶", dxfattribs={"height": 5, "layer": "设备轮廓线"})
msp.add_mtext("进料口\PN2", dxfattribs={"char_height": 3.5})
msp.add_lwpolyline([(0, 0), (1, 1), (2, 0)])
msp.add_polyline2d([(0, 0), (5, 5), (10, 0)])
msp.add_circle((3, 4), 2)
msp.add_blockref("偶数板", (50, 50), dxfattribs={"xscale": 2, "yscale": 3})
msp.add_aligned_dim(p1=(0, 0), p2=(0, 300), distance=50).render()
doc.saveas(sys.argv[1])
)PY";
        QVERIFY(run(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromUtf8(writer), path, version}));
        ApplicationPtr app = start_application();
        DocumentPtr doc = app->Documents().Open(path);
        auto guard = qScopeGuard([&] {
            doc->Close(false);
            app->Quit();
        });
        const std::vector<EntityPtr> ents = doc->ModelSpace()->Entities();
        QStringList names;
        for (const EntityPtr& e : ents) {
            names << e->EntityName();
        }
        // The lightweight polyline and the old-style one, which DXF stores as a header with
        // separate vertex records, must both arrive as a single AcDbPolyline.
        QCOMPARE(names,
                 (QStringList{"AcDbLine", "AcDbText", "AcDbMText", "AcDbPolyline", "AcDbPolyline",
                              "AcDbCircle", "AcDbBlockReference", "AcDbRotatedDimension"}));
        QCOMPARE(ents[0]->Layer(), QStringLiteral("设备轮廓线"));
        QCOMPARE(ents[1]->TextString(), QStringLiteral("塔顶"));
        // \P is the paragraph break of MTEXT. It is no escape in Python, so it reaches the file as
        // written, and TextString is expected to return the code and not a line break.
        QCOMPARE(ents[2]->TextString(), QStringLiteral("进料口\\PN2"));
        // Index 4 is the old-style polyline: its three vertices must be gathered into the one
        // record.
        QCOMPARE(engine::drawing_of(doc).model_space.get(4).vertices.size(), size_t(3));
        QCOMPARE(ents[6]->Name(), QStringLiteral("偶数板"));
        // ezdxf writes its aligned dimension as a linear one along the direction.
        QVERIFY(std::fabs(ents[7]->Measurement() - 300.0) < 1e-9);
        // Its pieces explode at the reference's scale.
        const std::vector<EntityPtr> pieces = ents[6]->Explode();
        QCOMPARE(pieces.size(), size_t(1));
        // Explode appends the pieces to model space, so the last record is the block's line. Its
        // end x = 10 is scaled by 2 and moved to the insertion point: 50 + 2 * 10 = 70.
        QCOMPARE(engine::drawing_of(doc).model_space.back().p2.x, 70.0);
    }

    // A text style's width factor narrows the plotted characters, as AutoCAD draws them, so
    // that table cells sized for it hold their texts.
    void the_plot_honours_the_text_width_factor() {
        // Plots the same text at width factors 1.0 and 0.5 and compares the inked widths in
        // pixels. The drawing is built straight from engine records, without a template or a
        // session.
        int widths[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            engine::Drawing dwg;
            engine::TextStyleDef style;
            // The text record below is given no style of its own, so the test counts on it
            // following "Standard".
            style.name = QStringLiteral("Standard");
            style.width_factor = i == 0 ? 1.0 : 0.5;
            dwg.set_text_style(style);
            // Fixed marks give both plots the same extents and scale.
            for (double x : {0.0, 200.0}) {
                engine::Record mark = dwg.make(engine::Kind::Line);
                mark.p1 = Point{x, 0, 0};
                mark.p2 = Point{x, 1, 0};
                dwg.model_space.push_back(mark);
            }
            engine::Record text = dwg.make(engine::Kind::Text);
            text.p1 = Point{10, 40, 0};
            text.height = 10;
            text.text = QStringLiteral("Class150 DN200");
            dwg.model_space.push_back(text);
            const QString pdf = dir_.filePath(QStringLiteral("width%1.pdf").arg(i));
            engine::plot_pdf(dwg, pdf);
            const Ink ink = ink_of(pdf);
            // Also proves that the page was rendered, so the PNG opened next exists.
            QVERIFY(ink.dark > 0);
            // The text alone: it lies above the page's middle, the marks below it.
            QImage img(pdf + QStringLiteral(".page.png"));
            int min_x = img.width(), max_x = -1;
            // Image rows count downwards from the top, so the first half of them is the upper half
            // of the page.
            for (int y = 0; y < img.height() / 2; ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    if (img.pixelColor(x, y).lightness() < 230) {
                        min_x = std::min(min_x, x);
                        max_x = std::max(max_x, x);
                    }
                }
            }
            QVERIFY(max_x > min_x);
            widths[i] = max_x - min_x;
        }
        // The half-width text must be half as wide within 10 percent of the full width: for
        // widths[0] = 100, widths[1] may be 46 to 54.
        QVERIFY2(std::abs(2 * widths[1] - widths[0]) < widths[0] / 10,
                 qPrintable(QStringLiteral("%1 %2").arg(widths[0]).arg(widths[1])));
    }

    void every_template_passes_the_ezdxf_audit_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("condition diagram") << "c - COPY.dxf";
        QTest::newRow("tray") << "c-tb.dxf";
        QTest::newRow("stage diagram") << "fig.dxf";
    }
    void every_template_passes_the_ezdxf_audit() {
        QFETCH(QString, name);
        // Reads the templates in the run directory themselves, not the copies made for the other
        // tests.
        const QJsonObject r = read_with_ezdxf(QStringLiteral(QV_RUN_DIR "/kevra/") + name);
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value("errors").toArray().size(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included
// after it, where the full definition is visible.
QTEST_MAIN(CadOutputTest)
#include "test_cad_output.moc"
