// The DOCX report writer, read back by python-docx.
#include "common/desktop.h"
#include "common/docx_writer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The writer's result; the replaced opener answers at once, so the result is there on return.
QString write(const QString& text, const QString& path, const QString& success_text) {
    // The callback stores its answer in a local by reference, which holds only because it runs
    // before write_to_docx returns. If it never runs, the placeholder stays and the caller's
    // comparison with the expected text fails.
    QObject context;
    QString result = QStringLiteral("(no result)");
    qv::write_to_docx(text, path, success_text, &context,
                      [&result](const QString& r) { result = r; });
    return result;
}

QJsonObject read_back(const QString& path) {
    QProcess p;
    p.start("/usr/bin/python3", {QV_SOURCE_DIR "/tests/common/read_docx.py", path});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
    }
    // Output that is not a JSON object gives an empty one, whose missing keys read as 0 or an
    // empty string, so the callers' comparisons fail without a crash.
    return QJsonDocument::fromJson(out).object();
}
} // namespace

class TestDocx : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QStringList opened_;
    bool opener_result_ = true;
private slots:
    // Runs before each test, so no path recorded by one test counts in the next. The opener
    // captures this; cleanupTestCase hands over an empty function so that the pointer does not
    // outlive the test object.
    void init() {
        opened_.clear();
        opener_result_ = true;
        qv::desktop::set_file_opener([this](const QString& p) {
            opened_ << p;
            return opener_result_;
        });
    }
    void cleanupTestCase() { qv::desktop::set_file_opener({}); }

    void one_paragraph_one_run() {
        const QString path = dir_.filePath(QStringLiteral("报告.docx"));
        // Two line ends and one tab give the 2 breaks and 1 tab counted below, all inside one run;
        // <, & and > are characters that XML needs escaped and must come back unchanged.
        const QString text = QStringLiteral("第一行\n第二行\tx=0.5\n第三行 <&>");
        QCOMPARE(write(text, path, QStringLiteral("计算过程成功保存")),
                 QStringLiteral("计算过程成功保存"));
        QCOMPARE(opened_, QStringList{path});
        const QJsonObject doc = read_back(path);
        QCOMPARE(doc.value("paragraphs").toInt(), 1);
        QCOMPARE(doc.value("runs").toInt(), 1);
        QCOMPARE(doc.value("text").toString(), text);
        QCOMPARE(doc.value("ascii").toString(), QStringLiteral("宋体"));
        QCOMPARE(doc.value("hAnsi").toString(), QStringLiteral("宋体"));
        QCOMPARE(doc.value("eastAsia").toString(), QStringLiteral("宋体"));
        QCOMPARE(doc.value("breaks").toInt(), 2);
        QCOMPARE(doc.value("tabs").toInt(), 1);
    }

    void replaces_existing_file() {
        const QString path = dir_.filePath("again.docx");
        write("first", path, "ok");
        QCOMPARE(write("second", path, "ok"), QString("ok"));
        QCOMPARE(read_back(path).value("text").toString(), QString("second"));
    }

    void failed_write_keeps_old_file() {
        const QString path = dir_.filePath("keep.docx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();
        // A text XML cannot carry fails before anything is written.
        const QString r1 = write(QString("bad") + QChar(0x1), path, "ok");
        QVERIFY(r1.startsWith(qv::kDocxErrorPrefix));
        // A folder that does not exist.
        const QString r2 = write("x", dir_.filePath("missing/x.docx"), "ok");
        QVERIFY(r2.startsWith(qv::kDocxErrorPrefix));
        QVERIFY(!QFile::exists(dir_.filePath("missing/x.docx")));
        // Neither failed write may reach the opener; init emptied this list, so one entry would
        // come from the two calls above.
        QVERIFY(opened_.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
    }

    void saved_but_not_opened() {
        opener_result_ = false;
        const QString path = dir_.filePath("noopen.docx");
        const QString r = write("text", path, QStringLiteral("计算过程成功保存"));
        // A failed opening is reported with the error prefix even though the file was saved, so
        // the prefix alone does not mean that nothing was written.
        QCOMPARE(r, qv::kDocxErrorPrefix + QStringLiteral("文件已保存，但无法打开 ") + path +
                        QStringLiteral("：没有可以打开这类文件的程序"));
        QVERIFY(QFile::exists(path));
    }
};

QTEST_APPLESS_MAIN(TestDocx)
#include "test_docx.moc"
