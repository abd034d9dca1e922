// The three generated templates against what the drawing workers rely on.

#include "cad/cad.h"
#include "cad/engine/engine.h"

#include <QScopeGuard>
#include <QTest>

#include <cmath>

using namespace cad;

namespace {

// Opens the DXF templates through the cad API and checks the layers, dimension styles, blocks,
// sheet sizes and texts they hold. A test opens its own document into an Opened, so edits made in
// one test don't reach the next. Changes go through ModelSpace, while geometry is read back from
// the engine's drawing of the same document. The frame tests insert a block and explode it before
// reading texts, because texts_of looks only at entities standing directly in model space.
QString template_path(const QString& name) {
    return QStringLiteral(QV_RUN_DIR "/kevra/") + name;
}

// Owns one test's application and document. A failing QCOMPARE or QVERIFY returns from the test at
// once, so the clean-up sits in the destructor, where it runs on that path too. The document goes
// before the application it belongs to, and either pointer may still be null if opening failed
// halfway.
struct Opened {
    ApplicationPtr app;
    DocumentPtr doc;
    ~Opened() {
        if (doc && doc->IsOpen()) {
            doc->Close(false);
        }
        if (app) {
            app->Quit();
        }
    }
};

// Fills a caller's Opened instead of returning one: app is stored before the document is opened,
// so if Open throws, the destructor still quits the application.
void open(Opened& o, const QString& name) {
    o.app = start_application();
    o.doc = o.app->Documents().Open(template_path(name));
}

// Explodes every reference to the block and deletes the references, as the workers do.
void explode_references(ModelSpace& ms, const QString& block) {
    // Two passes: the first adds the parts of each matching reference, the second removes the
    // references themselves. Matching is by block name, so references to other blocks that come
    // out of the explosion stay whole.
    for (const EntityPtr& e : ms.Entities()) {
        if (e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == block) {
            e->Explode();
        }
    }
    for (const EntityPtr& e : ms.Entities()) {
        if (e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == block) {
            e->Delete();
        }
    }
}

// Inserts the frame at scale 1 and explodes it.
void insert_and_explode(ModelSpace& ms, const QString& block) {
    ms.InsertBlock(point_variant(0, 0, 0), block, 1, 1, 1, 0);
    explode_references(ms, block);
}

// Collects texts in entity order and keeps duplicates, which lets callers check that a text occurs
// exactly once. Text inside a block that is still a reference is not found.
QStringList texts_of(ModelSpace& ms) {
    QStringList out;
    for (const EntityPtr& e : ms.Entities()) {
        const QString n = e->EntityName();
        if (n == QLatin1String("AcDbText") || n == QLatin1String("AcDbMText")) {
            out << e->TextString();
        }
    }
    return out;
}

// Twenty texts: 第四个 alone, then the unbroken run from 第十九个 to 第三十七个. The frames c1, c2 and c3 must
// each hold all of them.
const QStringList kPlaceholders{"第四个",     "第十九个",   "第二十个",   "第二十一个",
                                "第二十二个", "第二十三个", "第二十四个", "第二十五个",
                                "第二十六个", "第二十七个", "第二十八个", "第二十九个",
                                "第三十个",   "第三十一个", "第三十二个", "第三十三个",
                                "第三十四个", "第三十五个", "第三十六个", "第三十七个"};

} // namespace

class CadTemplatesTest : public QObject {
    Q_OBJECT

private slots:
    // Style names are not listed but built from the prefix and each number, so "qv1-" with 20
    // stands for the style "qv1-20".
    void tables_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("layers");
        QTest::addColumn<QString>("style_prefix");
        QTest::addColumn<QList<int>>("scales");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("condition diagram")
            << "c - COPY.dxf" << QStringList{"设备轮廓线", "中心线", "标注", "文本", "虚线"}
            << "qv1-" << QList<int>{20, 30, 40, 50, 60, 70, 80, 100, 150, 200}
            << QStringList{"偶数板", "奇数板", "c1", "c2", "c3", "qvd"};
        QTest::newRow("tray") << "c-tb.dxf" << QStringList{"点划线"} << "tb1-"
                              << QList<int>{2, 4, 5, 6, 8, 10, 15, 20, 30, 40, 50, 60, 70}
                              << QStringList{"TBC1", "TBC2", "TBC3", "TBC4"};
    }
    void tables() {
        QFETCH(QString, file);
        QFETCH(QStringList, layers);
        QFETCH(QString, style_prefix);
        QFETCH(QList<int>, scales);
        QFETCH(QStringList, blocks);
        Opened o;
        open(o, file);
        ModelSpacePtr ms = o.doc->ModelSpace();
        QCOMPARE(ms->Count(), 0); // nothing that the shrink would catch
        // One line is moved from layer to layer. The loop has no check of its own: a missing layer
        // shows up only through SetLayer failing. The block loop at the end relies on InsertBlock
        // in the same way.
        EntityPtr probe = ms->AddLine(point_variant(0, 0, 0), point_variant(1, 0, 0));
        for (const QString& layer : layers) {
            probe->SetLayer(layer);
        }
        const engine::Drawing& dwg = engine::drawing_of(o.doc);
        for (int n : scales) {
            const QString name = style_prefix + QString::number(n);
            o.doc->SetActiveDimStyle(o.doc->DimStyles().Item(name));
            const engine::DimStyleDef* st = dwg.dim_style(name);
            // Paper sizes, and a linear factor that shows full-size lengths after the shrink.
            QCOMPARE(st->linear_factor, double(n));
            QVERIFY(st->text_height >= 2.5 && st->text_height <= 5);
            QVERIFY(st->arrow_size >= 2 && st->arrow_size <= 4);
            QCOMPARE(st->decimals, 0);
        }
        // Exactly one style besides the listed ones is allowed: 10 scales give 11 styles, 13 give
        // 14. Adding a style to a template means adding its number to the row as well.
        QCOMPARE(o.doc->DimStyles().Count(), static_cast<int>(scales.size()) + 1);
        for (const QString& block : blocks) {
            ms->InsertBlock(point_variant(0, 0, 0), block, 1, 1, 1, 0);
        }
    }

    // These sheets stand upright, with the width the shorter side; the tray frames further down
    // lie on their side.
    void condition_diagram_frames_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("A1") << "c1" << 594.0 << 841.0;
        QTest::newRow("A2") << "c2" << 420.0 << 594.0;
        QTest::newRow("A3") << "c3" << 297.0 << 420.0;
    }
    void condition_diagram_frames() {
        QFETCH(QString, frame);
        QFETCH(double, width);
        QFETCH(double, height);
        Opened o;
        open(o, QStringLiteral("c - COPY.dxf"));
        ModelSpacePtr ms = o.doc->ModelSpace();
        insert_and_explode(*ms, frame);
        // Each placeholder once, as a whole text of its own.
        QStringList texts = texts_of(*ms);
        // The texts were read before qvd is exploded, so the count covers only the frame's own
        // texts. QStringList::count compares whole strings, so a placeholder with anything added
        // to it would not be found.
        for (const QString& p : kPlaceholders) {
            QCOMPARE(texts.count(p), 1);
        }
        // The notes block qvd is left as a reference, then explodes into texts.
        int qvd = 0;
        // After the frame is exploded, any reference still standing has to be qvd, and there must
        // be just one.
        for (const EntityPtr& e : ms->Entities()) {
            if (e->EntityName() == QLatin1String("AcDbBlockReference")) {
                QCOMPARE(e->Name(), QStringLiteral("qvd"));
                ++qvd;
            }
        }
        QCOMPARE(qvd, 1);
        explode_references(*ms, QStringLiteral("qvd"));
        QVERIFY(texts_of(*ms).contains(QStringLiteral("技术要求")));
        // Drawn at paper size: the sheet's edge is the extents.
        const engine::Extents e = engine::model_extents(engine::drawing_of(o.doc));
        // Compares sizes, not corners, so the frame may lie anywhere. The extents cover the whole
        // model space, so a text or line sticking out over the sheet's edge fails here too.
        QVERIFY(std::fabs((e.max_x - e.min_x) - width) < 1e-6);
        QVERIFY(std::fabs((e.max_y - e.min_y) - height) < 1e-6);
    }

    // The direction gives the side of the insertion point: 1 puts it at x = -800, -1 at x = 800.
    void tray_blocks_span_ten_units_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<double>("direction");
        QTest::newRow("even, from the left wall") << "偶数板" << 1.0;
        QTest::newRow("odd, from the right wall") << "奇数板" << -1.0;
    }
    // The block is drawn ten units wide, so an x scale of 160 makes it 10 * 160 = 1600, the full
    // diameter, and a y scale of 45 makes ten units the spacing of 450.
    void tray_blocks_span_ten_units() {
        QFETCH(QString, block);
        QFETCH(double, direction);
        Opened o;
        open(o, QStringLiteral("c - COPY.dxf"));
        // D = 1600 and a spacing of 450: the symbol stays within the shell and the spacing.
        o.doc->ModelSpace()->InsertBlock(point_variant(-800 * direction, 0, 0), block, 160, 45, 1,
                                         0);
        const engine::Extents e = engine::model_extents(engine::drawing_of(o.doc));
        QVERIFY(e.min_x >= -800 - 1e-9 && e.max_x <= 800 + 1e-9);
        // A lower bound as well, since a symbol drawn far too small would pass the wall check:
        // 1000 / 160 means it must span more than 6.25 of its ten units.
        QVERIFY(e.max_x - e.min_x > 1000);
        QVERIFY(e.min_y >= -450 && e.max_y <= 450);
    }

    void tray_frames_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("A1") << "TBC1" << 841.0 << 594.0;
        QTest::newRow("A2") << "TBC2" << 594.0 << 420.0;
        QTest::newRow("A3") << "TBC3" << 420.0 << 297.0;
        QTest::newRow("A4") << "TBC4" << 297.0 << 210.0;
    }
    void tray_frames() {
        QFETCH(QString, frame);
        QFETCH(double, width);
        QFETCH(double, height);
        Opened o;
        open(o, QStringLiteral("c-tb.dxf"));
        ModelSpacePtr ms = o.doc->ModelSpace();
        insert_and_explode(*ms, frame);
        int factor = 0;
        for (const QString& t : texts_of(*ms)) {
            // Counts texts that contain the word, each at most once however often the word occurs
            // in it.
            factor += t.contains(QLatin1String("factor")) ? 1 : 0;
        }
        QCOMPARE(factor, 1);
        // Every sheet carries the whole title block: title, unit, scale, drawing number, the
        // four signature rows and the sheet count, each once.
        const QStringList texts = texts_of(*ms);
        // Whole texts are compared, so 设计 is not counted a second time inside （设计单位）. The row is
        // passed on as the failure message to show which cell is missing or doubled.
        for (const char* row : {"塔板布置图", "（设计单位）", "比例", "图号", "QV-TB-01", "设计",
                                "校核", "审核", "批准", "共 1 张    第 1 张"}) {
            QVERIFY2(texts.count(QString::fromUtf8(row)) == 1, row);
        }
        // The contains check after this needs a text that is exactly "1:4", so the word must have
        // stood alone in its cell. The extents are measured after the replacement and therefore
        // include the new text.
        replace_text_in_cad(o.doc, QStringLiteral("factor"), QStringLiteral("1:4"));
        QVERIFY(texts_of(*ms).contains(QStringLiteral("1:4")));
        const engine::Extents e = engine::model_extents(engine::drawing_of(o.doc));
        QVERIFY(std::fabs((e.max_x - e.min_x) - width) < 1e-6);
        QVERIFY(std::fabs((e.max_y - e.min_y) - height) < 1e-6);
    }

    // This template is used as it opens: its geometry lies directly in model space and no block is
    // inserted.
    void stage_diagram_frame() {
        Opened o;
        open(o, QStringLiteral("fig.dxf"));
        const engine::Drawing& dwg = engine::drawing_of(o.doc);
        bool diagonal = false, square = false;
        for (size_t i = 0; i < dwg.model_space.size(); ++i) {
            const engine::Record r = dwg.model_space.get(i);
            // Exact comparison is meant, as 0 and 1 have exact double values. The line must run
            // from (0,0) to (1,1); one drawn the other way round does not count.
            if (r.kind == engine::Kind::Line && r.p1.x == 0 && r.p1.y == 0 && r.p2.x == 1 &&
                r.p2.y == 1) {
                diagonal = true;
            }
            if (r.kind == engine::Kind::Polyline && r.closed && r.vertices.size() == 4) {
                // Going by the extents leaves the starting corner and the direction of the outline
                // free.
                const engine::Extents e = engine::extents_of(dwg, r);
                square = e.min_x == 0 && e.min_y == 0 && e.max_x == 1 && e.max_y == 1;
            }
        }
        QVERIFY(diagonal);
        QVERIFY(square);
        // Axes with their labels in mole-fraction units, nothing far outside the square.
        const engine::Extents e = engine::model_extents(dwg);
        QVERIFY(e.min_x > -0.3 && e.min_y > -0.3 && e.max_x < 1.2 && e.max_y < 1.2);
        QVERIFY(texts_of(*o.doc->ModelSpace()).contains(QStringLiteral("0.5")));
    }
};

QTEST_GUILESS_MAIN(CadTemplatesTest)
#include "test_cad_templates.moc"
