// The drawing record played onto a document of the embedded engine: entities in their order
// with their properties, the regeneration and explode steps, and a failing entry.

#include "cad/cad.h"
#include "cad/sketch.h"

#include <QTest>

using namespace cad;

// Records drawing steps in a Sketch, plays them onto an open document and reads the resulting
// entities back from model space. Recording alone changes nothing in the document; play does the
// work and throws Error at an entry it cannot carry out. The tests share one session member, which
// init fills and cleanup ends around each test. The last test is separate and checks how a caught
// exception becomes text.
class TestSketch : public QObject {
    Q_OBJECT

private slots:
    // Qt Test knows init and cleanup by name and runs them around each test function, and around
    // each row of a data-driven one.
    void init();
    void cleanup();
    void plays_entities_in_order();
    void explode_step_breaks_up_the_block();
    void failing_entry_stops_the_play();
    void failure_text_names_the_cause_data();
    void failure_text_names_the_cause();

private:
    CadSession s_;
};

void TestSketch::init() {
    s_.app = start_application();
    s_.started_here = true;
    s_.doc = s_.app->Documents().Open(QStringLiteral(QV_RUN_DIR "/kevra/c-tb.dxf"));
    // Returns before the next line could use a null document.
    QVERIFY(s_.doc);
    s_.model_space = s_.doc->ModelSpace();
}

void TestSketch::cleanup() {
    abort_cad_drawing(s_);
}

void TestSketch::plays_entities_in_order() {
    const int before = s_.model_space->Count();
    Sketch sketch;
    sketch.line({0, 0, 0}, {100, 0, 0}, QStringLiteral("点划线"));
    sketch.regen(false);
    // The recording calls return a reference to the stored entity, so properties can still be set
    // until the sketch is played.
    sketch.circle({10, 10, 0}, 40).color = 3;
    sketch.circle({100, 0, 0}, 10);
    sketch.arc({0, 0, 0}, 50, 0, 1.5);
    sketch.half_ellipse({0, 0, 0}, {80, 0, 0}, 0.5, 0, M_PI);
    SketchEntity& scaled = sketch.mtext({5, 5, 0}, QStringLiteral("N1"), 130);
    // The scale multiplies the height: 130 * 0.5 gives the 65 checked below.
    scaled.scale = 0.5; // after the height is set
    sketch.polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    sketch.dim_aligned({0, 0, 0}, {100, 0, 0}, {50, -20, 0});
    // At angle 0 only the horizontal distance counts: the points are 50 apart, but the dimension
    // measures 30.
    sketch.dim_rotated({0, 0, 0}, {30, 40, 0}, {0, 60, 0}, 0);
    sketch.wait(1.0);
    // Nine entities plus the regeneration and the wait, which are entries too but add nothing to
    // model space. That is why only nine are expected after play.
    QCOMPARE(sketch.size(), std::size_t(11));
    play(sketch, s_);

    const std::vector<EntityPtr> all = s_.model_space->Entities();
    QCOMPARE(int(all.size()), before + 9);
    // New entities are appended, so the last nine are this sketch's, in recorded order.
    const std::vector<EntityPtr> added(all.end() - 9, all.end());
    const QStringList names{"AcDbLine",     "AcDbCircle",           "AcDbCircle",
                            "AcDbArc",      "AcDbEllipse",          "AcDbMText",
                            "AcDbPolyline", "AcDbAlignedDimension", "AcDbRotatedDimension"};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(added[i]->EntityName(), names[i]);
    QCOMPARE(added[0]->Layer(), QStringLiteral("点划线"));
    QCOMPARE(added[1]->Color(), 3);
    QCOMPARE(added[2]->Color(), 256); // no colour given: by layer
    QCOMPARE(added[4]->StartAngle(), 0.0);
    QCOMPARE(added[4]->EndAngle(), M_PI);
    QCOMPARE(added[5]->Height(), 65.0);
    QCOMPARE(added[5]->TextString(), QStringLiteral("N1"));
    QCOMPARE(added[7]->Measurement(), 100.0);
    QCOMPARE(added[8]->Measurement(), 30.0);
}

void TestSketch::explode_step_breaks_up_the_block() {
    const auto refs = [this](const QString& name) {
        int n = 0;
        for (const EntityPtr& e : s_.model_space->Entities())
            n += e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == name;
        return n;
    };
    const int before = s_.model_space->Count();
    Sketch sketch;
    sketch.block({0, 0, 0}, QStringLiteral("TBC1"), 1, 1, 1, 0);
    // Still none, because the block has only been recorded so far.
    QCOMPARE(refs(QStringLiteral("TBC1")), 0);
    sketch.regen(true);
    sketch.explode(QStringLiteral("TBC1"));
    play(sketch, s_);
    QCOMPARE(refs(QStringLiteral("TBC1")), 0);
    // More than one entity must have been added: a reference left whole would give exactly before
    // + 1.
    QVERIFY(s_.model_space->Count() > before + 1);
}

void TestSketch::failing_entry_stops_the_play() {
    const int before = s_.model_space->Count();
    Sketch sketch;
    sketch.line({0, 0, 0}, {1, 0, 0});
    // The layer is what fails here, not the geometry.
    sketch.line({0, 0, 0}, {2, 0, 0}, QStringLiteral("no such layer"));
    sketch.line({0, 0, 0}, {3, 0, 0});
    QVERIFY_THROWS_EXCEPTION(Error, play(sketch, s_));
    // What came before the failure stays; nothing after it is added.
    QVERIFY(s_.model_space->Count() >= before + 1);
    // The failing line itself may or may not remain, depending on whether it was added before its
    // layer was set; both counts are accepted. The third line would make it before + 3.
    QVERIFY(s_.model_space->Count() <= before + 2);

    Sketch unknown_block;
    unknown_block.block({0, 0, 0}, QStringLiteral("no such block"), 1, 1, 1, 0);
    QVERIFY_THROWS_EXCEPTION(Error, play(unknown_block, s_));

    // A session that was never opened must also end in Error.
    CadSession closed;
    QVERIFY_THROWS_EXCEPTION(Error, play(sketch, closed));
}

// What a worker's failure path writes on its board and in its log for each kind of failure.
void TestSketch::failure_text_names_the_cause_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drawing error") << 0 << QStringLiteral("DN 999 没有标准法兰");
    QTest::newRow("cad error") << 1 << QStringLiteral("无法保存文件");
    QTest::newRow("other exception") << 2 << QStringLiteral("bad_alloc 之类");
    QTest::newRow("no exception type") << 3 << QStringLiteral("未知错误");
    QTest::newRow("nothing thrown") << 4 << QStringLiteral("未知错误");
}

// Throws the chosen kind and keeps it as an exception_ptr, so failure_text is called outside the
// handler. With kind 4 nothing is thrown and the pointer stays null.
void TestSketch::failure_text_names_the_cause() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    std::exception_ptr failure;
    try {
        switch (kind) {
        case 0:
            throw DrawingError(expected);
        case 1:
            throw Error(expected, Error::Code::General);
        case 2:
            // toStdString gives UTF-8, so the text must be read back as UTF-8 to match.
            throw std::runtime_error(expected.toStdString());
        case 3:
            // An int has no what() to ask, hence the general text 未知错误.
            throw 42;
        default:
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    QCOMPARE(failure_text(failure), expected);
}

QTEST_GUILESS_MAIN(TestSketch)
#include "test_sketch.moc"
