// The automation interface on the embedded engine: every operation and its failures, and
// the operations the drawing workers share (open, finish, abort, scaling, text replacement).

#include "cad/cad.h"
#include "cad/engine/dxf.h"
#include "cad/engine/engine.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <thread>

using namespace cad;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Relative on purpose of the set-up: it resolves against the current directory, which initTestCase
// moves into the temporary folder, so the tests open a copy and not the source drawing.
const QString kTemplate = QStringLiteral("kevra/c - COPY.dxf");

// A file that cannot be opened gives the same empty array as an empty file, so initTestCase checks
// separately that the template bytes are not empty.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small drawing of our own with a nested block, written as a DXF fixture.
void write_fixture(const QString& path) {
    // The drawing gets layers, a dimension style and blocks but no model space entities, so the
    // first reference a test inserts lands at index 0.
    engine::Drawing dwg;
    dwg.set_layer(engine::LayerDef{QStringLiteral("文本"), 7, QStringLiteral("Continuous")});
    engine::DimStyleDef d;
    d.name = QStringLiteral("qv1-40");
    d.linear_factor = 40;
    dwg.set_dim_style(d);
    // The block is filled before add_block is called again, so the reference is not used after the
    // drawing's block table has grown.
    engine::BlockDef& inner = dwg.add_block(QStringLiteral("inner"));
    auto c = dwg.make(engine::Kind::Circle);
    c.p1 = Point{1, 1, 0};
    c.radius = 1;
    inner.entities.push_back(c);
    engine::BlockDef& outer = dwg.add_block(QStringLiteral("outer"));
    // The order line, text, nested reference is what the explode test relies on when it reads the
    // pieces by position.
    auto l = dwg.make(engine::Kind::Line);
    l.p1 = Point{0, 0, 0};
    l.p2 = Point{10, 0, 0};
    outer.entities.push_back(l);
    auto t = dwg.make(engine::Kind::Text);
    t.p1 = Point{2, 3, 0};
    t.height = 2.5;
    t.text = QStringLiteral("第四个");
    t.layer = QStringLiteral("文本");
    outer.entities.push_back(t);
    // The nested reference keeps its default scale, which lets the explode test read the outer
    // scale directly from it.
    auto nested = dwg.make(engine::Kind::Insert);
    nested.name = QStringLiteral("inner");
    nested.p1 = Point{5, 5, 0};
    outer.entities.push_back(nested);
    engine::save_dxf(dwg, path);
}

// A model space whose second entity cannot be read, for the text replacement.
class BrokenEntity : public Entity {
public:
    // The name and the text both throw, so a pass over the entities meets the failure whichever of
    // the two it reads first. The other members return neutral values or do nothing.
    QString EntityName() const override { throw Error(QStringLiteral("unreadable")); }
    long long ObjectID() const override { return 99; }
    QString Layer() const override { return {}; }
    void SetLayer(const QString&) override {}
    int Color() const override { return 0; }
    void SetColor(int) override {}
    double TextHeight() const override { return 0; }
    void SetTextHeight(double) override {}
    double Height() const override { return 0; }
    void SetHeight(double) override {}
    QString TextString() const override { throw Error(QStringLiteral("unreadable")); }
    void SetTextString(const QString&) override {}
    double StartAngle() const override { return 0; }
    void SetStartAngle(double) override {}
    double EndAngle() const override { return 0; }
    void SetEndAngle(double) override {}
    double Measurement() const override { return 0; }
    void SetTextPosition(const Point&) override {}
    double LinearScaleFactor() const override { return 1; }
    int PrimaryUnitsPrecision() const override { return 0; }
    QString Name() const override { return {}; }
    void ScaleEntity(const Point&, double) override {}
    std::vector<EntityPtr> Explode() override { return {}; }
    void Delete() override {}
};

// Passes each call on to the wrapped model space but shows one extra, broken entity when listed.
// New entities go straight into the inner space, so handles taken before wrapping see what is
// changed through the wrapper.
class WrappedModelSpace : public ModelSpace {
public:
    explicit WrappedModelSpace(ModelSpacePtr inner) : inner_(std::move(inner)) {}
    // One more than the inner count, to agree with the entity that Entities() slips in.
    int Count() const override { return inner_->Count() + 1; }
    // Builds the whole list again for each call. An index out of range, a negative one included
    // once it is cast to size_t, raises std::out_of_range from at() and not the Error of the
    // interface.
    EntityPtr Item(int i) const override { return Entities().at(static_cast<size_t>(i)); }
    std::vector<EntityPtr> Entities() const override {
        std::vector<EntityPtr> v = inner_->Entities();
        // Needs at least one entity in the inner space, since begin() + 1 is past the end of an
        // empty list. The insertion changes the returned vector, not the inner space, so the
        // broken entity is never part of the drawing.
        v.insert(v.begin() + 1, std::make_shared<BrokenEntity>());
        return v;
    }
    EntityPtr AddLine(const Point& a, const Point& b) override { return inner_->AddLine(a, b); }
    EntityPtr AddCircle(const Point& c, double r) override { return inner_->AddCircle(c, r); }
    EntityPtr AddArc(const Point& c, double r, double s, double e) override {
        return inner_->AddArc(c, r, s, e);
    }
    EntityPtr AddEllipse(const Point& c, const Point& m, double r) override {
        return inner_->AddEllipse(c, m, r);
    }
    EntityPtr AddMText(const Point& p, double w, const QString& t) override {
        return inner_->AddMText(p, w, t);
    }
    EntityPtr AddText(const QString& t, const Point& p, double h) override {
        return inner_->AddText(t, p, h);
    }
    EntityPtr AddDimAligned(const Point& a, const Point& b, const Point& t) override {
        return inner_->AddDimAligned(a, b, t);
    }
    EntityPtr AddDimRotated(const Point& a, const Point& b, const Point& d, double r) override {
        return inner_->AddDimRotated(a, b, d, r);
    }
    EntityPtr AddPolyline(const PointsVariant& p) override { return inner_->AddPolyline(p); }
    EntityPtr InsertBlock(const Point& p, const QString& n, double x, double y, double z,
                          double r) override {
        return inner_->InsertBlock(p, n, x, y, z, r);
    }

private:
    ModelSpacePtr inner_;
};

// Replaces just the model space of a document and forwards everything else, so code that takes a
// DocumentPtr can be run over the broken entity without the engine knowing of it.
class WrappedDocument : public Document {
public:
    explicit WrappedDocument(DocumentPtr inner) : inner_(std::move(inner)) {}
    QString Name() const override { return inner_->Name(); }
    QString FullName() const override { return inner_->FullName(); }
    ModelSpacePtr ModelSpace() override {
        // Each call makes a new wrapper. They are interchangeable, because the entities themselves
        // are held by the inner document.
        return std::make_shared<WrappedModelSpace>(inner_->ModelSpace());
    }
    DimStyleCollection& DimStyles() override { return inner_->DimStyles(); }
    DimStylePtr ActiveDimStyle() const override { return inner_->ActiveDimStyle(); }
    void SetActiveDimStyle(const DimStylePtr& s) override { inner_->SetActiveDimStyle(s); }
    void Regen(bool a) override { inner_->Regen(a); }
    void SendCommand(const QString& c) override { inner_->SendCommand(c); }
    void SaveAs(const QString& p) override { inner_->SaveAs(p); }
    void Close() override { inner_->Close(); }
    void Close(bool s) override { inner_->Close(s); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    Layout& ActiveLayout() override { return inner_->ActiveLayout(); }
    Plotter& Plot() override { return inner_->Plot(); }

private:
    DocumentPtr inner_;
};

} // namespace

// All tests share one temporary folder, which is also the current directory, with a template copy
// and a written fixture in it. The engine's running application is shared by the whole process, so
// each test has to finish or abort its session, or close and quit by hand, before cleanup() looks.
class CadEngineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString previous_;
    // The template as it was before the first test. cleanup() compares the file with it, and the
    // "cut short" row of the open test takes its first half.
    QByteArray template_bytes_;

    // The caller owns the session and must end it with finish_cad_drawing or abort_cad_drawing.
    // Most callers place a scope guard right after this call, because a failing check returns from
    // the test at once.
    CadSession open_template() {
        CadSession s;
        TemplateOptions o;
        o.template_path = kTemplate;
        open_cad_template(s, o);
        return s;
    }
    // Hands the application back through the parameter, because no CadSession is involved here:
    // the caller closes the document and then quits the application itself.
    DocumentPtr open_fixture(ApplicationPtr& app) {
        app = start_application();
        return app->Documents().Open(dir_.filePath(QStringLiteral("fixture.dxf")));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        previous_ = QDir::currentPath();
        // Has to come before the folder is made and the template copied, as both use paths
        // relative to the current directory.
        QDir::setCurrent(dir_.path());
        QDir().mkpath(QStringLiteral("kevra"));
        // The macro must expand to a string literal, since it is joined to the rest of the path at
        // compile time.
        const QString source = QStringLiteral(QV_RUN_DIR "/kevra/c - COPY.dxf");
        QVERIFY2(QFile::copy(source, kTemplate), qPrintable(source));
        template_bytes_ = read_all(kTemplate);
        QVERIFY(!template_bytes_.isEmpty());
        write_fixture(dir_.filePath(QStringLiteral("fixture.dxf")));
    }
    // Leaves the temporary folder before dir_ is destroyed and removes it.
    void cleanupTestCase() { QDir::setCurrent(previous_); }

    // Qt Test runs this after each test function and, for a test with data, after each row. Scope
    // guards inside the test have already run by then, so a check that failed early does not leave
    // its application behind for the next test.
    void cleanup() {
        // No test leaves an application running, and the template is never written.
        QVERIFY(!engine::running_application());
        QCOMPARE(read_all(kTemplate), template_bytes_);
    }

    void finish_saves_closes_and_quits() {
        QDir().mkpath(QStringLiteral("out"));
        CadSession s = open_template();
        QVERIFY(s.started_here);
        QVERIFY(s.app->Visible());
        // The embedded engine needs no waiting between operations.
        QCOMPARE(s.app->Pacing(), 0.0);
        QCOMPARE(QFileInfo(s.doc->FullName()).fileName(), QStringLiteral("c - COPY.dxf"));
        // The template's model space is empty, which is why other tests can take the n-th added
        // entity as record n.
        QCOMPARE(s.model_space->Count(), 0);
        s.model_space->AddCircle(point_variant(1, 2, 0), 5);
        // Copies of both handles are kept because finish_cad_drawing clears them in the session,
        // and the state they are left in is checked afterwards.
        DocumentPtr doc = s.doc;
        ApplicationPtr app = s.app;
        finish_cad_drawing(s, QStringLiteral("out/drawing.dxf"));
        QVERIFY(QFile::exists(QStringLiteral("out/drawing.dxf")));
        QVERIFY(!doc->IsOpen());
        QVERIFY(!s.doc && !s.app);
        // The handle still exists after the application has quit, but using it is an error.
        QVERIFY_THROWS_EXCEPTION(Error, app->Documents());
    }

    // A session that attaches to a running application may close its own document and nothing
    // more: the application and the other document must outlive both finishing and aborting.
    void an_application_already_running_stays_with_its_documents() {
        Attached first = attach_or_start();
        QVERIFY(first.started_here);
        DocumentPtr users = first.app->Documents().Open(dir_.filePath("fixture.dxf"));
        users->ModelSpace()->AddLine(point_variant(0, 0, 0), point_variant(1, 1, 0));
        CadSession s = open_template();
        QVERIFY(!s.started_here);
        // The addresses of the document collections are compared, not the handles, since two
        // handles may stand for one application.
        QCOMPARE(&s.app->Documents(), &first.app->Documents()); // the same application
        QCOMPARE(first.app->Documents().Count(), 2);
        QDir().mkpath(QStringLiteral("out"));
        finish_cad_drawing(s, QStringLiteral("out/attached.dxf"));
        QVERIFY(engine::running_application());
        QCOMPARE(first.app->Documents().Count(), 1);
        QVERIFY(users->IsOpen());
        // The one line drawn before the session opened is still there, and nothing the session did
        // has reached this document.
        QCOMPARE(users->ModelSpace()->Count(), 1);
        // The session is already finished, so aborting it has nothing to close. It must not quit
        // an application that the session did not start.
        abort_cad_drawing(s);
        QVERIFY(engine::running_application());
        // The test started this application through attach_or_start, so it also has to close it,
        // or cleanup() fails.
        users->Close(false);
        first.app->Quit();
    }

    // Four threads with three drawings each give 12 sessions that overlap in one process. Sessions
    // that start, share or quit the application at the wrong moment would show up as a missing
    // drawing.
    void workers_on_several_threads_each_finish_their_drawing() {
        QDir().mkpath(QStringLiteral("threads"));
        std::atomic<int> done{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t) {
            // The thread number is copied, because the loop variable changes while the threads
            // run. The counter is shared by reference and outlives them, as they are joined before
            // the function ends.
            workers.emplace_back([t, &done] {
                for (int run = 0; run < 3; ++run) {
                    CadSession s;
                    try {
                        // The waits a slow external program needs; the engine's pacing is 0.
                        open_cad_template(s, {kTemplate, 8, 3, 4});
                        for (int i = 0; i < 500; ++i) {
                            s.model_space->AddCircle(point_variant(i, t, 0), 1);
                        }
                        cad_scaling(s.model_space, 20, point_variant(0, 0, 0));
                        // Thread and run number together make the name unique, for example
                        // threads/2-1.dxf, so no two sessions write the same file.
                        finish_cad_drawing(s, QStringLiteral("threads/%1-%2.dxf").arg(t).arg(run));
                        // Reached when nothing before it has thrown, so the counter stands for
                        // complete drawings. The workers make no test checks of their own; the
                        // main thread judges the total.
                        ++done;
                    } catch (const Error& e) {
                        qWarning().noquote() << "worker failed:" << e.message();
                        // Without this a failed run would leave its document open, and perhaps the
                        // application running, for the other workers and for cleanup().
                        abort_cad_drawing(s);
                    }
                }
            });
        }
        for (std::thread& w : workers) {
            // The counter and the folder are read after the last thread has ended, so neither can
            // still change.
            w.join();
        }
        QCOMPARE(done.load(), 12);
        QCOMPARE(QDir(QStringLiteral("threads")).entryList(QDir::Files).size(), 12);
    }

    void abort_cleans_up_data() {
        QTest::addColumn<QString>("fail_at");
        QTest::newRow("template missing") << "template";
        QTest::newRow("after drawing") << "drawing";
        QTest::newRow("unwritable output") << "save";
    }
    // Fails a session at three stages: while the template is opened, while drawing, and while
    // saving. Whatever had been opened by then must be gone after the abort.
    void abort_cleans_up() {
        QFETCH(QString, fail_at);
        // Declared outside the try block so that the handler can still reach a session that was
        // opened halfway.
        CadSession s;
        DocumentPtr doc;
        bool failed = false;
        try {
            TemplateOptions o;
            o.template_path =
                fail_at == QLatin1String("template") ? QStringLiteral("kevra/none.dxf") : kTemplate;
            open_cad_template(s, o);
            // Kept apart from the session, whose own handle is cleared by the abort. It stays null
            // in the row where the template is missing.
            doc = s.doc;
            s.model_space->AddLine(point_variant(0, 0, 0), point_variant(5, 5, 0));
            if (fail_at == QLatin1String("drawing")) {
                // No block of this name exists, so the insertion throws and the save below is not
                // reached.
                s.model_space->InsertBlock(point_variant(0, 0, 0), QStringLiteral("无此块"), 1, 1,
                                           1, 0);
            }
            // The row "save" is the one that gets this far; the folder does not exist, so the
            // drawing cannot be written.
            finish_cad_drawing(s, QStringLiteral("no/such/folder/x.dxf"));
        } catch (const Error& e) {
            failed = true;
            if (fail_at == QLatin1String("template")) {
                QCOMPARE(e.code(), Error::Code::TemplateMissing);
                // The application is started before the template is looked for, so this failure
                // leaves a session with an application but no document. The abort has to cope with
                // that.
                QVERIFY(s.app && s.started_here && !s.doc);
            }
            abort_cad_drawing(s);
        }
        QVERIFY(failed);
        QVERIFY(!s.app && !s.doc);
        if (doc) {
            QVERIFY(!doc->IsOpen());
        }
        QVERIFY(!QFile::exists(QStringLiteral("no/such/folder/x.dxf")));
        abort_cad_drawing(s); // a second clean-up finds nothing to do
    }

    void missing_names_fail_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("layer") << "layer";
        QTest::newRow("block") << "block";
        QTest::newRow("dimension style") << "dimstyle";
        QTest::newRow("exploded block gone") << "explode";
    }
    void missing_names_fail() {
        QFETCH(QString, what);
        CadSession s = open_template();
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        // Starts at a code other than the expected one, so an operation that throws nothing fails
        // the comparison too.
        Error::Code code = Error::Code::General;
        try {
            if (what == QLatin1String("layer")) {
                // Adding the line succeeds; it is the layer name that fails. The entity is already
                // in the drawing by then.
                s.model_space->AddLine(point_variant(0, 0, 0), point_variant(1, 0, 0))
                    ->SetLayer(QStringLiteral("不存在的图层"));
            } else if (what == QLatin1String("block")) {
                s.model_space->InsertBlock(point_variant(0, 0, 0), QStringLiteral("c4"), 1, 1, 1,
                                           0);
            } else if (what == QLatin1String("dimstyle")) {
                s.doc->DimStyles().Item(QStringLiteral("qv1-90"));
            } else {
                // A reference whose block was removed from the drawing after insertion.
                EntityPtr ref = s.model_space->InsertBlock(point_variant(0, 0, 0),
                                                           QStringLiteral("qvd"), 1, 1, 1, 0);
                // Reaches past the interface into the engine's own drawing, as the test needs the
                // reference to stay while its definition goes. The name was valid at insertion, so
                // the failure can come only from exploding.
                engine::drawing_of(s.doc).blocks.clear();
                ref->Explode();
            }
        } catch (const Error& e) {
            code = e.code();
        }
        QCOMPARE(code, Error::Code::NotFound);
        // The names the template does have work.
        s.model_space->AddLine(point_variant(0, 0, 0), point_variant(1, 0, 0))
            ->SetLayer(QStringLiteral("中心线"));
        // Asks for a style that exists and makes it active, to show that the failed lookup before
        // it has not damaged the document.
        s.doc->SetActiveDimStyle(s.doc->DimStyles().Item(QStringLiteral("qv1-30")));
        QCOMPARE(s.doc->ActiveDimStyle()->Name(), QStringLiteral("qv1-30"));
    }

    void add_operations() {
        CadSession s = open_template();
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        ModelSpace& ms = *s.model_space;
        s.doc->SetActiveDimStyle(s.doc->DimStyles().Item(QStringLiteral("qv1-40")));
        // Elements of a braced list are evaluated from left to right, so the entities enter the
        // empty model space in this order and all[i] is record i of the drawing. The check that
        // reads record 3 directly depends on it.
        std::vector<EntityPtr> all{
            ms.AddLine(point_variant(0, 0, 0), point_variant(std::array<double, 3>{3, 4, 0})),
            ms.AddCircle(point_variant(0, 0, 0), 2),
            ms.AddArc(point_variant(0, 0, 0), 2, 0, kPi / 2),
            ms.AddEllipse(point_variant(0, 0, 0), point_variant(10, 0, 0), 0.5),
            ms.AddMText(point_variant(1, 1, 0), 0, QStringLiteral("文本")),
            ms.AddDimAligned(point_variant(0, 0, 0), point_variant(300, 400, 0),
                             point_variant(-100, 100, 0)),
            ms.AddDimRotated(point_variant(0, 0, 0), point_variant(300, 400, 0),
                             point_variant(0, 600, 0), 0),
            ms.AddPolyline({0, 0, 0, 1, 0, 0, 1, 1, 0}),
            ms.InsertBlock(point_variant(0, 0, 0), QStringLiteral("偶数板"), 160, 45, 1, 0),
        };
        // In the same order as the entities above; an entry added to one list needs its partner in
        // the other.
        const QStringList names{"AcDbLine",
                                "AcDbCircle",
                                "AcDbArc",
                                "AcDbEllipse",
                                "AcDbMText",
                                "AcDbAlignedDimension",
                                "AcDbRotatedDimension",
                                "AcDbPolyline",
                                "AcDbBlockReference"};
        // A repeated id would make the set smaller than the vector, which the size comparison
        // below catches.
        QSet<long long> ids;
        for (size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i]->EntityName(), names[static_cast<int>(i)]);
            QVERIFY(all[i]->ObjectID() != 0);
            ids.insert(all[i]->ObjectID());
        }
        QCOMPARE(ids.size(), static_cast<qsizetype>(all.size()));
        QCOMPARE(ms.Count(), static_cast<int>(all.size()));
        // Angles are in radians: the quarter arc ends at π/2.
        QCOMPARE(all[2]->EndAngle(), kPi / 2);
        all[3]->SetStartAngle(0);
        all[3]->SetEndAngle(kPi);
        // A tolerance is used because the angle may pass through arithmetic on its way in and out.
        QVERIFY(std::fabs(all[3]->EndAngle() - kPi) < 1e-12);
        {
            // Whichever angle is set last, the part runs at most one turn.
            const auto stored = [&] { return engine::drawing_of(s.doc).model_space.get(3); };
            // From π to π/2 the part passes the full turn and covers 1.5π. When the start then
            // moves to 0, an end kept at 2.5π would make more than one turn; the expected result
            // is a part of π/2.
            all[3]->SetStartAngle(kPi);
            all[3]->SetEndAngle(kPi / 2);
            all[3]->SetStartAngle(0);
            QVERIFY(std::fabs(stored().end - stored().start - kPi / 2) < 1e-12);
            // From 0 to 2π is a whole ellipse. The difference must stay 2π and not be reduced to
            // an empty part of 0.
            all[3]->SetStartAngle(0);
            all[3]->SetEndAngle(2 * kPi);
            QVERIFY(std::fabs(stored().end - stored().start - 2 * kPi) < 1e-12);
            // The start passes through the old end on its way here, so this also shows that
            // leaving the full ellipse gives a plain end angle of 1.5π again.
            all[3]->SetStartAngle(kPi);
            all[3]->SetEndAngle(1.5 * kPi);
            QVERIFY(std::fabs(all[3]->EndAngle() - 1.5 * kPi) < 1e-12);
        }
        all[4]->SetHeight(7);
        QCOMPARE(all[4]->Height(), 7.0);
        // The aligned dimension measures the straight distance between its points: the square root
        // of 300² + 400² is 500.
        QCOMPARE(all[5]->Measurement(), 500.0);
        // The rotated dimension has the same two points but an angle of 0, so it measures along x
        // alone: 300.
        QCOMPARE(all[6]->Measurement(), 300.0);
        all[5]->SetTextHeight(6);
        QCOMPARE(all[5]->TextHeight(), 6.0);
        QCOMPARE(all[8]->Name(), QStringLiteral("偶数板"));
        all[7]->SetColor(3);
        QCOMPARE(all[7]->Color(), 3);
        // Bad input fails instead of drawing something wrong.
        QVERIFY_THROWS_EXCEPTION(Error, ms.AddPolyline({0, 0, 0, 1}));
        // A radius of 0 is refused, not stored as a circle without size.
        QVERIFY_THROWS_EXCEPTION(Error, ms.AddCircle(point_variant(0, 0, 0), 0));
        QVERIFY_THROWS_EXCEPTION(Error, ms.AddLine(point_variant(std::nan(""), 0, 0), Point{}));
        // Properties belong to certain kinds. A line has no text and a circle has no name, and
        // asking for them throws instead of returning an empty string.
        QVERIFY_THROWS_EXCEPTION(Error, all[0]->TextString());
        QVERIFY_THROWS_EXCEPTION(Error, all[1]->Name());
        QVERIFY_THROWS_EXCEPTION(Error, all[1]->SetColor(300));
        QVERIFY_THROWS_EXCEPTION(Error, all[2]->ScaleEntity(Point{}, -0.5));
        // A drawing command that would change entities is refused, while the zoom sequence on the
        // next line is accepted.
        QVERIFY_THROWS_EXCEPTION(Error, s.doc->SendCommand(QStringLiteral("ERASE\n")));
        s.doc->SendCommand(QStringLiteral("Z\nE\n"));
    }

    // Scales a full-size drawing down to 1:40 and follows each kind of entity through it. The
    // factor passed is the divisor, so a coordinate of 400 becomes 10.
    void scaling_about_the_origin() {
        CadSession s = open_template();
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        ModelSpace& ms = *s.model_space;
        s.doc->SetActiveDimStyle(s.doc->DimStyles().Item(QStringLiteral("qv1-40")));
        EntityPtr circle = ms.AddCircle(point_variant(400, 800, 0), 200);
        EntityPtr text = ms.AddMText(point_variant(40, 40, 0), 0, QStringLiteral("N1"));
        text->SetHeight(140);
        // The block carries different factors in x and y, so a scaling that treated them as one
        // would be noticed.
        EntityPtr ref =
            ms.InsertBlock(point_variant(400, 0, 0), QStringLiteral("奇数板"), 160, 45, 1, 0);
        EntityPtr dim = ms.AddDimAligned(point_variant(0, 0, 0), point_variant(0, -4000, 0),
                                         point_variant(1000, -2000, 0));
        dim->SetTextHeight(6);
        // A text placed by hand, right of the dimension line instead of left of it.
        EntityPtr moved = ms.AddDimAligned(point_variant(0, 0, 0), point_variant(0, -400, 0),
                                           point_variant(1000, -200, 0));
        // The dimension line is at x = 1000, so at x = 1200 the text lies on its right. Once
        // moved, the position belongs to the dimension and has to be scaled with it.
        moved->SetTextPosition(point_variant(1200, -200, 0));
        // Text can be moved on a dimension but not on a circle.
        QVERIFY_THROWS_EXCEPTION(Error, circle->SetTextPosition(point_variant(0, 0, 0)));
        cad_scaling(s.model_space, 40, point_variant(0, 0, 0));
        // The handles give no coordinates, so the geometry is read from the engine's own records,
        // after the scaling.
        const auto& dwg = engine::drawing_of(s.doc);
        // Looks a record up by its id, so it does not depend on where the entity sits in the list.
        // An id that is not there gives a default record, which then fails the comparisons.
        const auto find = [&](long long id) {
            for (size_t i = 0; i < dwg.model_space.size(); ++i) {
                if (dwg.model_space.get(i).id == id) {
                    return dwg.model_space.get(i);
                }
            }
            return engine::Record();
        };
        auto c = find(circle->ObjectID());
        // Centre and radius are all divided by 40: 400 gives 10, 800 gives 20 and the radius 200
        // gives 5.
        QCOMPARE(c.p1.x, 10.0);
        QCOMPARE(c.p1.y, 20.0);
        QCOMPARE(c.radius, 5.0);
        // The plain text does shrink, unlike the text of a dimension: 140 / 40 = 3.5.
        QCOMPARE(text->Height(), 3.5);
        auto r = find(ref->ObjectID());
        QCOMPARE(r.p1.x, 10.0);
        // The factors of the reference are scaled, not the block definition: 160 / 40 = 4 and 45 /
        // 40 = 1.125.
        QCOMPARE(r.sx, 4.0);
        QCOMPARE(r.sy, 1.125);
        // A dimension's geometry shrinks; its text keeps its size on paper and the style's
        // linear factor still shows the full-size length.
        QCOMPARE(dim->Measurement(), 100.0);
        QCOMPARE(dim->TextHeight(), 6.0);
        // The measured length is now 4000 / 40 = 100, and the style multiplies it by 40 again, so
        // the text still reads 4000.
        QCOMPARE(engine::dimension_text(find(dim->ObjectID()), *dwg.dim_style("qv1-40")),
                 QStringLiteral("4000"));
        // The placed text shrinks with the drawing and stays where it was put, also in the
        // saved file.
        const engine::DimStyleDef& style = *dwg.dim_style("qv1-40");
        // The point (1200, -200) divided by 40 is (30, -5).
        const auto at = engine::dimension_text_point(find(moved->ObjectID()), style);
        QCOMPARE(at.x, 30.0);
        QCOMPARE(at.y, -5.0);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("moved.dxf"));
        engine::save_dxf(dwg, path);
        int placed = 0;
        // The loaded drawing is searched by kind and by the moved flag, so the check does not need
        // the ids to survive the file.
        const engine::Drawing back = engine::load_dxf(path);
        for (size_t i = 0; i < back.model_space.size(); ++i) {
            const engine::Record r = back.model_space.get(i);
            if (r.kind == engine::Kind::DimAligned && r.text_moved) {
                ++placed;
                QCOMPARE(engine::dimension_text_point(r, style).x, 30.0);
            }
        }
        // Proves that the loop found something to check, and that the dimension whose text was
        // left alone has not gained the flag in the file.
        QCOMPARE(placed, 1);
    }

    void explode_is_one_level_and_keeps_the_reference() {
        ApplicationPtr app;
        DocumentPtr doc = open_fixture(app);
        auto guard = qScopeGuard([&] {
            doc->Close(false);
            app->Quit();
        });
        ModelSpacePtr ms = doc->ModelSpace();
        // Inserted at (100, 50) with a factor of 2 in x and y. As the first entity it is record 0,
        // and its three pieces follow as records 1 to 3.
        EntityPtr ref =
            ms->InsertBlock(point_variant(100, 50, 0), QStringLiteral("outer"), 2, 2, 1, 0);
        const std::vector<EntityPtr> pieces = ref->Explode();
        QCOMPARE(pieces.size(), size_t(3));
        QCOMPARE(ms->Count(), 4); // the reference stays
        QCOMPARE(ref->Name(), QStringLiteral("outer"));
        QCOMPARE(pieces[0]->EntityName(), QStringLiteral("AcDbLine"));
        QCOMPARE(pieces[1]->TextString(), QStringLiteral("第四个"));
        // The text height of 2.5 in the block is doubled by the reference.
        QCOMPARE(pieces[1]->Height(), 5.0);
        QCOMPARE(pieces[1]->Layer(), QStringLiteral("文本"));
        // The nested reference comes out as a reference. Its circle does not appear, since one
        // call opens one level.
        QCOMPARE(pieces[2]->EntityName(), QStringLiteral("AcDbBlockReference"));
        QCOMPARE(pieces[2]->Name(), QStringLiteral("inner"));
        const auto& dwg = engine::drawing_of(doc);
        const engine::Record line = dwg.model_space.get(1);
        // The line from 0 to 10 in the block becomes 100 + 0 × 2 = 100 to 100 + 10 × 2 = 120.
        QCOMPARE(line.p1.x, 100.0);
        QCOMPARE(line.p2.x, 120.0);
        // The inner block sat at x = 5, so it is now at 100 + 5 × 2 = 110, and the next line shows
        // that it has taken over the factor of 2.
        QCOMPARE(dwg.model_space.get(3).p1.x, 110.0);
        QCOMPARE(dwg.model_space.get(3).sx, 2.0);
        // A line has no parts, so exploding it is an error and not an empty result.
        QVERIFY_THROWS_EXCEPTION(Error, pieces[0]->Explode());
    }

    void enumeration_is_a_snapshot() {
        ApplicationPtr app;
        DocumentPtr doc = open_fixture(app);
        auto guard = qScopeGuard([&] {
            doc->Close(false);
            app->Quit();
        });
        ModelSpacePtr ms = doc->ModelSpace();
        for (int i = 0; i < 3; ++i) {
            ms->InsertBlock(point_variant(i * 10, 0, 0), QStringLiteral("outer"), 1, 1, 1, 0);
        }
        // Explode every reference of the pass: what the pass adds is not visited by it.
        int visited = 0;
        // Entities() returns a vector of its own, so the pieces appended by Explode() neither
        // lengthen the loop nor invalidate it.
        for (const EntityPtr& e : ms->Entities()) {
            ++visited;
            if (e->EntityName() == QLatin1String("AcDbBlockReference") &&
                e->Name() == QLatin1String("outer")) {
                e->Explode();
            }
        }
        QCOMPARE(visited, 3);
        // Three references plus three pieces from each: 3 + 3 × 3 = 12.
        QCOMPARE(ms->Count(), 12);
        // Delete the references in a second pass, while walking.
        std::vector<EntityPtr> deleted;
        // The same snapshot makes it possible to delete here: removing an entity does not shift
        // the ones still to be visited.
        for (const EntityPtr& e : ms->Entities()) {
            if (e->EntityName() == QLatin1String("AcDbBlockReference") &&
                e->Name() == QLatin1String("outer")) {
                e->Delete();
                // The handles are kept to see how they behave once their entities are gone.
                deleted.push_back(e);
            }
        }
        QCOMPARE(deleted.size(), size_t(3));
        // 12 less the three deleted references. The nested ones named "inner" are also block
        // references, but the name test leaves them alone.
        QCOMPARE(ms->Count(), 9);
        // A handle to a deleted entity throws on use, even for its id.
        QVERIFY_THROWS_EXCEPTION(Error, deleted[0]->ObjectID());
        for (const EntityPtr& e : ms->Entities()) {
            QVERIFY(e->EntityName() != QLatin1String("AcDbBlockReference") ||
                    e->Name() == QLatin1String("inner"));
        }
    }

    // A text that contains the searched words is replaced as a whole, not just in the part that
    // matches. An entity that throws while it is read is passed over.
    void replace_text_replaces_whole_texts_and_skips_unreadable_entities() {
        ApplicationPtr app;
        DocumentPtr doc = open_fixture(app);
        auto guard = qScopeGuard([&] {
            doc->Close(false);
            app->Quit();
        });
        ModelSpacePtr ms = doc->ModelSpace();
        EntityPtr a = ms->AddText(QStringLiteral("比例 第四个"), point_variant(0, 0, 0), 3);
        EntityPtr b = ms->AddMText(point_variant(0, 10, 0), 0, QStringLiteral("第四个"));
        EntityPtr c = ms->AddMText(point_variant(0, 20, 0), 0, QStringLiteral("第十九个"));
        // The wrapped document puts an unreadable entity second: the pass goes on past it.
        auto wrapped = std::make_shared<WrappedDocument>(doc);
        // The pass meets the first text, then the broken entity, then the other two. Had it
        // stopped at the failure, the second text would still hold its old words.
        replace_text_in_cad(wrapped, QStringLiteral("第四个"), QStringLiteral("1:40"));
        // The words before the match are gone as well, since the whole text was exchanged.
        QCOMPARE(a->TextString(), QStringLiteral("1:40"));
        QCOMPARE(b->TextString(), QStringLiteral("1:40"));
        QCOMPARE(c->TextString(), QStringLiteral("第十九个"));
        // Finding nothing is no error, and neither is the missing document on the next line: both
        // calls just return.
        replace_text_in_cad(doc, QStringLiteral("不存在"), QStringLiteral("x"));
        replace_text_in_cad(DocumentPtr(), QStringLiteral("a"), QStringLiteral("b"));
    }

    void open_refuses_what_is_no_drawing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << QByteArray() << int(Error::Code::TemplateMissing);
        QTest::newRow("not a DXF")
            << QByteArray("PK\x03\x04 zip bytes\n") << int(Error::Code::OpenFailed);
        QTest::newRow("empty") << QByteArray("") << int(Error::Code::OpenFailed);
        // Works because initTestCase runs before the data functions, so the template has been read
        // by now. The first half starts like a proper DXF and breaks off, which must not open as a
        // smaller drawing.
        QTest::newRow("cut short")
            << template_bytes_.left(template_bytes_.size() / 2) << int(Error::Code::OpenFailed);
    }
    void open_refuses_what_is_no_drawing() {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        const QString path = dir_.filePath(QStringLiteral("bad.dxf"));
        // The rows share one path, so the file of an earlier row has to go, above all for the row
        // that expects no file.
        QFile::remove(path);
        if (code != int(Error::Code::TemplateMissing)) {
            // The file object ends with this block, which flushes and closes it before the engine
            // reads the same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ApplicationPtr app = start_application();
        auto guard = qScopeGuard([&] { app->Quit(); });
        // No error code is expected to be -1, so a file that opens without complaint fails the
        // comparison.
        int got = -1;
        try {
            app->Documents().Open(path);
        } catch (const Error& e) {
            got = int(e.code());
        }
        QCOMPARE(got, code);
        // A refused file must not leave a half-opened document in the collection.
        QCOMPARE(app->Documents().Count(), 0);
    }

    void save_as_fails_whole_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing folder") << "missing/folder/out.dxf";
        QTest::newRow("a folder") << "kevra";
        QTest::newRow("the template") << kTemplate;
    }
    // Each target is impossible or forbidden, and each must fail as a write error without leaving
    // anything behind, such as a temporary file next to the template.
    void save_as_fails_whole() {
        QFETCH(QString, path);
        CadSession s = open_template();
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        s.model_space->AddLine(point_variant(0, 0, 0), point_variant(1, 1, 0));
        bool failed = false;
        try {
            s.doc->SaveAs(QDir::current().absoluteFilePath(path));
        } catch (const Error& e) {
            // Another error code leaves the flag false, so failing for the wrong reason does not
            // pass.
            failed = e.code() == Error::Code::WriteFailed;
        }
        QVERIFY(failed);
        // The file list of the template folder must be unchanged. Two of the three targets lie in
        // or at this folder, so leftovers of a failed save would show here.
        const QStringList left = QDir(QStringLiteral("kevra")).entryList(QDir::Files);
        QCOMPARE(left, QStringList{QStringLiteral("c - COPY.dxf")});
        // finish refuses the template too, before anything is written.
        QVERIFY_THROWS_EXCEPTION(Error, finish_cad_drawing(s, kTemplate));
        // This name does not exist yet, so the refusal rests on the folder and not on a file being
        // overwritten.
        QVERIFY_THROWS_EXCEPTION(Error, finish_cad_drawing(s, QStringLiteral("kevra/fig.dxf")));
        QVERIFY(!QFile::exists(QStringLiteral("kevra/fig.dxf")));
        // The whole template folder is refused, a new file in it too.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 finish_cad_drawing(s, QStringLiteral("kevra/c-tb (1).dxf")));
        QVERIFY(!QFile::exists(QStringLiteral("kevra/c-tb (1).dxf")));
        QVERIFY(in_template_folder(QDir::current().absoluteFilePath("kevra/c-tb.dxf")));
        QVERIFY(in_template_folder(QStringLiteral("kevra/c-tb (1).dxf")));
        // The folder name merely starts with the same letters. Comparing path prefixes without the
        // separator would refuse it wrongly.
        QVERIFY(!in_template_folder(QStringLiteral("kevra2/c-tb.dxf")));
    }

    void save_as_keeps_the_previous_file_on_failure() {
        QDir().mkpath(QStringLiteral("ro"));
        QFile old(QStringLiteral("ro/out.dxf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous");
        old.close();
        // Takes away the right to create or rename files in the folder. The old file itself keeps
        // its own permissions, so a save that wrote into it directly could still succeed; the
        // expected failure shows that saving needs a new file in the folder.
        QFile::setPermissions(QStringLiteral("ro"), QFile::ReadOwner | QFile::ExeOwner);
        // Gives the write permission back however the test ends, the skip included; otherwise the
        // temporary folder could not be emptied.
        auto restore = qScopeGuard([] {
            QFile::setPermissions(QStringLiteral("ro"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // For a user such as root the permission bits have no effect, so the save would succeed
        // and the test would say nothing.
        if (QFileInfo(QStringLiteral("ro")).isWritable()) {
            QSKIP("running with rights that ignore folder permissions");
        }
        // Declared after the restoring guard, so the session is aborted first and the folder is
        // made writable again after that.
        CadSession s = open_template();
        auto guard = qScopeGuard([&] { abort_cad_drawing(s); });
        QVERIFY_THROWS_EXCEPTION(
            Error, s.doc->SaveAs(QDir::current().absoluteFilePath(QStringLiteral("ro/out.dxf"))));
        QCOMPARE(read_all(QStringLiteral("ro/out.dxf")), QByteArray("previous"));
    }

    // Each kind keeps its own fields in its stored form, on writing and on changing it.
    void stored_entities_keep_their_fields_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fields");
        // The kind travels as an int, which a test column can hold without the enum being
        // registered with Qt. The field names are keys into the table of readers in the test
        // itself.
        const auto row = [](const char* name, engine::Kind k, const QStringList& f) {
            QTest::newRow(name) << int(k) << f;
        };
        row("line", engine::Kind::Line, {"p1", "p2"});
        row("circle", engine::Kind::Circle, {"p1", "radius"});
        row("arc", engine::Kind::Arc, {"p1", "radius", "start", "end"});
        row("ellipse", engine::Kind::Ellipse, {"p1", "p2", "ratio", "start", "end"});
        row("text", engine::Kind::Text, {"p1", "height", "rotation", "text", "style"});
        row("mtext", engine::Kind::MText,
            {"p1", "height", "width", "rotation", "text", "style", "attachment"});
        row("polyline", engine::Kind::Polyline, {"vertices", "closed"});
        row("aligned", engine::Kind::DimAligned,
            {"p1", "p2", "p3", "p4", "text", "style", "dim_text_height"});
        row("rotated", engine::Kind::DimRotated,
            {"p1", "p2", "p3", "p4", "rotation", "text", "style", "dim_text_height"});
        row("insert", engine::Kind::Insert, {"p1", "name", "sx", "sy", "sz", "rotation"});
        row("solid", engine::Kind::Solid, {"p1", "p2", "p3", "p4"});
        row("point", engine::Kind::Point, {"p1"});
    }
    // Stores a record of each kind, reads it back, overwrites it and removes it. Only the fields
    // listed for the kind are compared; the others may be lost in the stored form.
    void stored_entities_keep_their_fields() {
        QFETCH(int, kind);
        QFETCH(QStringList, fields);
        // Derives each number from v with its own offset, so two fields that were swapped or
        // written over each other cannot look right. With v = 100, radius, start and end are 112,
        // 113 and 114.
        const auto filled = [&](double v, const QString& name) {
            engine::Record r;
            r.kind = engine::Kind(kind);
            // Larger than a signed 32-bit integer can hold, so an id cut to that size comes back
            // wrong.
            r.id = 4000000000LL + static_cast<long long>(v);
            r.layer = name;
            r.linetype = name + QStringLiteral("线型");
            // Keeps the colour between 0 and 255. For the values used here, 1, 100 and 200, it
            // changes nothing.
            r.color = static_cast<int>(v) % 256;
            r.p1 = Point{v, v + 1, v + 2};
            r.p2 = Point{v + 3, v + 4, v + 5};
            r.p3 = Point{v + 6, v + 7, v + 8};
            r.p4 = Point{v + 9, v + 10, v + 11};
            r.radius = v + 12;
            r.start = v + 13;
            r.end = v + 14;
            // Stays between 0 and 1 as a ratio of axes should, and differs for each v: 1/16 for 1,
            // 1/115 for 100.
            r.ratio = 1 / (v + 15);
            r.height = v + 16;
            r.width = v + 17;
            r.rotation = v + 18;
            r.sx = v + 19;
            r.sy = v + 20;
            r.sz = v + 21;
            r.dim_text_height = v + 22;
            r.text = name + QStringLiteral("文字");
            r.name = name + QStringLiteral("块");
            r.style = name + QStringLiteral("样式");
            r.vertices = {Point{v, 0, 1}, Point{0, v, 1}, Point{v, v, 1}};
            r.closed = true;
            r.attachment = 5;
            return r;
        };
        // Compares kind, id, layer, line type and colour for every kind, then the listed fields. A
        // failed comparison is recorded by Qt Test but returns from this lambda, not from the test
        // function.
        const auto same = [&](const engine::Record& got, const engine::Record& want) {
            QCOMPARE(int(got.kind), kind);
            QCOMPARE(got.id, want.id);
            QCOMPARE(got.layer, want.layer);
            QCOMPARE(got.linetype, want.linetype);
            QCOMPARE(got.color, want.color);
            // Turns a point into a list of doubles, which a QVariant can compare and a failure
            // message can print.
            const auto pt = [](const Point& p) { return QList<double>{p.x, p.y, p.z}; };
            const QMap<QString, std::function<QVariant(const engine::Record&)>> field = {
                {"p1", [&](const engine::Record& r) { return QVariant::fromValue(pt(r.p1)); }},
                {"p2", [&](const engine::Record& r) { return QVariant::fromValue(pt(r.p2)); }},
                {"p3", [&](const engine::Record& r) { return QVariant::fromValue(pt(r.p3)); }},
                {"p4", [&](const engine::Record& r) { return QVariant::fromValue(pt(r.p4)); }},
                {"radius", [](const engine::Record& r) { return QVariant(r.radius); }},
                {"start", [](const engine::Record& r) { return QVariant(r.start); }},
                {"end", [](const engine::Record& r) { return QVariant(r.end); }},
                {"ratio", [](const engine::Record& r) { return QVariant(r.ratio); }},
                {"height", [](const engine::Record& r) { return QVariant(r.height); }},
                {"width", [](const engine::Record& r) { return QVariant(r.width); }},
                {"rotation", [](const engine::Record& r) { return QVariant(r.rotation); }},
                {"sx", [](const engine::Record& r) { return QVariant(r.sx); }},
                {"sy", [](const engine::Record& r) { return QVariant(r.sy); }},
                {"sz", [](const engine::Record& r) { return QVariant(r.sz); }},
                {"dim_text_height",
                 [](const engine::Record& r) { return QVariant(r.dim_text_height); }},
                {"text", [](const engine::Record& r) { return QVariant(r.text); }},
                {"name", [](const engine::Record& r) { return QVariant(r.name); }},
                {"style", [](const engine::Record& r) { return QVariant(r.style); }},
                {"closed", [](const engine::Record& r) { return QVariant(r.closed); }},
                {"attachment", [](const engine::Record& r) { return QVariant(r.attachment); }},
                {"vertices",
                 [&](const engine::Record& r) {
                     // The corners are laid end to end in one list, so their number, order and all
                     // three coordinates are compared together.
                     QList<double> all;
                     for (const Point& p : r.vertices) {
                         all += pt(p);
                     }
                     return QVariant::fromValue(all);
                 }},
            };
            for (const QString& f : fields) {
                // A misspelt field name fails here with its name. Without the check the lookup
                // would give an empty function, and calling that throws.
                QVERIFY2(field.contains(f), qPrintable(f));
                QCOMPARE(field[f](got), field[f](want));
            }
        };
        engine::EntityList list;
        // A neighbour that is not touched again; it is read back later to show that adding a
        // second record has not disturbed it.
        list.push_back(filled(1, QStringLiteral("甲")));
        const engine::Record first = filled(100, QStringLiteral("乙"));
        // The returned reference is kept, since storing and removing address the entity by it and
        // not by its index.
        const engine::Ref ref = list.push_back(first);
        same(list.get(1), first);
        same(list.get(0), filled(1, QStringLiteral("甲")));
        engine::Record changed = filled(200, QStringLiteral("丙"));
        // Changing an entity does not change which entity it is, so the new content takes over the
        // id.
        changed.id = first.id;
        list.store(ref, changed);
        // The record is still at index 1: storing replaces it in place instead of appending a new
        // one.
        same(list.get(1), changed);
        list.remove(ref);
        QCOMPARE(list.size(), size_t(1));
        // The size no longer counts the removed entity, but its reference can still be followed
        // and leads to a record marked as erased. This is how an old handle can tell that its
        // entity is gone.
        QVERIFY(list.record(ref).erased);
    }

    // The file goes out in chunks while it is written: a write that fails part of the way
    // leaves the previous file and no partial one.
    void a_write_failing_midway_keeps_the_previous_file() {
        QDir().mkpath(QStringLiteral("limited"));
        QFile old(QStringLiteral("limited/out.dxf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous");
        old.close();
        engine::Drawing dwg;
        // Enough circles to make the file several times larger than the limit set below, so that
        // writing begins normally and breaks off later.
        for (int i = 0; i < 20000; ++i) {
            engine::Record c = dwg.make(engine::Kind::Circle);
            c.p1 = Point{double(i), double(-i), 0};
            c.radius = 0.5;
            dwg.model_space.push_back(c);
        }
        // A condition of the test, not a result: a file below the limit would be saved without
        // failing.
        QVERIFY(engine::dxf_bytes(dwg).size() > 1000000);
        // Files of this process may grow to 300 kB from here on.
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Passing the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write call itself fails and the code can report it.
        const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        // Lowers the soft limit and leaves the hard one, since a process without special rights
        // may raise its soft limit again up to the hard one.
        limited.rlim_cur = 300000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        // Covers a return or an exception between here and the dismissal; the limit holds for the
        // whole process and would otherwise reach the tests that follow.
        auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, previous_handler);
        });
        int code = -1;
        try {
            engine::save_dxf(dwg, QDir::current().absoluteFilePath("limited/out.dxf"));
        } catch (const Error& e) {
            code = int(e.code());
        }
        // The limit is lifted by hand before the comparisons, so that files written by the checks
        // themselves, such as a test log, do not fall under it. The guard is dismissed because its
        // work is done here.
        restore.dismiss();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous_handler);
        QCOMPARE(code, int(Error::Code::WriteFailed));
        QCOMPARE(read_all(QStringLiteral("limited/out.dxf")), QByteArray("previous"));
        // The old file is the only one in the folder, so the part written before the failure has
        // been removed.
        QCOMPARE(QDir(QStringLiteral("limited")).entryList(QDir::Files),
                 QStringList{QStringLiteral("out.dxf")});
    }
};

// Runs on a core application without a window system, as the engine tests show no widgets.
QTEST_GUILESS_MAIN(CadEngineTest)
#include "test_cad_engine.moc"
