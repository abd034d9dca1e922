// Handing files and addresses to the desktop's opener: how its end becomes the outcome.
#include "../fake_opener.h"
#include "common/desktop.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

class TestDesktop : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
private slots:
    void initTestCase() {
        // The program's own openers, not replaced ones.
        qv::desktop::set_file_opener({});
        qv::desktop::set_url_opener({});
    }

    void outcome_of_the_opener_data() {
        QTest::addColumn<int>("exit_code"); // -1: no xdg-open on the PATH
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("reason");
        QTest::newRow("opened") << 0 << 0 << false << true << QString();
        QTest::newRow("no program for the kind") << 3 << 0 << false << false
                                                 << QStringLiteral("没有为这类文件设置打开程序"
                                                                   "（xdg-open退出码3）");
        QTest::newRow("action failed")
            << 4 << 0 << false << false
            << QStringLiteral("没有为这类文件设置打开程序，或该程序未能打开它（xdg-open退出码4）");
        QTest::newRow("file not there")
            << 2 << 0 << false << false << QStringLiteral("文件不存在（xdg-open退出码2）");
        // The opener that runs the program itself waits for it: running on is handed on.
        QTest::newRow("still running") << 4 << 5 << false << true << QString();
        QTest::newRow("no opener")
            << -1 << 0 << false << false << QStringLiteral("未找到桌面的打开程序xdg-open");
        QTest::newRow("address opened") << 0 << 0 << true << true << QString();
        QTest::newRow("no program for the address")
            << 3 << 0 << true << false
            << QStringLiteral("没有为这类地址设置打开程序（xdg-open退出码3）");
    }
    void outcome_of_the_opener() {
        QFETCH(int, exit_code);
        QFETCH(int, seconds);
        QFETCH(bool, address);
        QFETCH(bool, opened);
        QFETCH(QString, reason);
        const std::unique_ptr<FakeOpener> opener =
            exit_code < 0 ? std::make_unique<FakeOpener>(FakeOpener::Missing{})
                          : std::make_unique<FakeOpener>(exit_code, seconds);
        const QString file = dir_.filePath(QStringLiteral("报告 1.docx"));
        const QUrl url(QStringLiteral("https://example.com/a b?q=塔板"));
        const QString handed = address ? QString::fromLatin1(url.toEncoded()) : file;
        const QString shown = address ? url.toDisplayString() : file;

        QObject context;
        std::optional<qv::desktop::OpenOutcome> outcome;
        const auto done = [&outcome](const qv::desktop::OpenOutcome& o) { outcome = o; };
        if (address) {
            qv::desktop::open_url(url, &context, done);
        } else {
            qv::desktop::open_file(file, &context, done);
        }
        // The caller's thread goes on at once; the outcome comes through its event loop.
        QVERIFY(!outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
        QCOMPARE(outcome->opened, opened);
        QCOMPARE(outcome->cause,
                 opened ? QString()
                        : QStringLiteral("无法打开 ") + shown + QStringLiteral("：") + reason);
        QCOMPARE(opener->handed(), exit_code < 0 ? QStringList() : QStringList{handed});
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "test_desktop.moc"
