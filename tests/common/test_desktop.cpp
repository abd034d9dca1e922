// Handing files and addresses to the desktop's opener: how its end becomes the outcome.
#include "../fake_opener.h"
#include "common/desktop.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

namespace {

// What the program holds open: its descriptors and its threads.
int entries(const char* folder) {
    return int(QDir(QLatin1String(folder))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}
int descriptors() {
    return entries("/proc/self/fd");
}
int threads() {
    return entries("/proc/self/task");
}

// One hand-over through open_file, its outcome read from this thread's event loop.
std::optional<qv::desktop::OpenOutcome> opened_later(const QString& file) {
    QObject context;
    std::optional<qv::desktop::OpenOutcome> outcome;
    qv::desktop::open_file(file, &context,
                           [&outcome](const qv::desktop::OpenOutcome& o) { outcome = o; });
    return QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 20000) ? outcome
                                                                              : std::nullopt;
}

} // namespace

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

    // An opener that is found but cannot be run, tried again and again, waited for and not:
    // each try ends with the cause, and none leaves a descriptor or a thread behind.
    void failed_starts_leave_nothing_open_data() {
        QTest::addColumn<bool>("wait");
        QTest::newRow("open_file") << false;
        QTest::newRow("open_file_and_wait") << true;
    }
    void failed_starts_leave_nothing_open() {
        QFETCH(bool, wait);
        FakeOpener opener{FakeOpener::Unrunnable{}};
        const QString file = dir_.filePath(QStringLiteral("报告.docx"));
        const QString cause =
            QStringLiteral("无法打开 ") + file +
            QStringLiteral("：桌面的打开程序xdg-open无法启动：No such file or directory");
        const auto once = [&]() {
            return wait ? std::optional(qv::desktop::open_file_and_wait(file)) : opened_later(file);
        };
        const int running = threads();
        // The first try may set up what the program keeps for good.
        QVERIFY(once().has_value());
        QTRY_COMPARE_WITH_TIMEOUT(threads(), running, 10000);
        const int held = descriptors();
        for (int i = 0; i < 50; ++i) {
            const std::optional<qv::desktop::OpenOutcome> outcome = once();
            QVERIFY(outcome.has_value());
            QVERIFY(!outcome->opened);
            QCOMPARE(outcome->cause, cause);
        }
        QTRY_COMPARE_WITH_TIMEOUT(threads(), running, 10000);
        QCOMPARE(descriptors(), held);
    }

    // A hand-over whose thread cannot start ends as not opened with its cause, and a worker
    // waiting for it ends.
    void thread_that_cannot_start() {
        FakeOpener opener(0);
        qv::desktop::set_opener_thread_fails(true);
        auto restore = qScopeGuard([] { qv::desktop::set_opener_thread_fails(false); });
        const QString file = dir_.filePath(QStringLiteral("塔板布置图.dxf"));
        const QString cause =
            QStringLiteral("无法打开 ") + file + QStringLiteral("：无法为桌面的打开程序开启线程");

        // Qt's own refusal of the thread, once for each hand-over below.
        for (int i = 0; i < 2; ++i) {
            QTest::ignoreMessage(QtCriticalMsg,
                                 "QThread::start: Thread stack size error (Invalid argument)");
        }
        const std::optional<qv::desktop::OpenOutcome> later = opened_later(file);
        QVERIFY(later.has_value());
        QVERIFY(!later->opened);
        QCOMPARE(later->cause, cause);

        std::optional<qv::desktop::OpenOutcome> waited;
        std::unique_ptr<QThread> worker(
            QThread::create([&waited, &file] { waited = qv::desktop::open_file_and_wait(file); }));
        worker->start();
        QVERIFY(worker->wait(20000));
        QVERIFY(waited.has_value());
        QVERIFY(!waited->opened);
        QCOMPARE(waited->cause, cause);
        QCOMPARE(opener.handed(), QStringList());
    }

    // An address QUrl cannot read is refused before any opener runs, the real one or a
    // replaced one, naming the address as it was written.
    void address_that_cannot_be_held_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("as_text");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("host with a leading hyphen") << "https://-h/" << false << false;
        QTest::newRow("as text") << "https://-h/" << true << false;
        QTest::newRow("blank in the host") << "https://exa mple.com/a" << false << false;
        QTest::newRow("unclosed bracket, replaced opener") << "http://[::1/x" << false << true;
        QTest::newRow("escape in the host, as text") << "https://%zz/" << true << true;
    }
    void address_that_cannot_be_held() {
        QFETCH(QString, address);
        QFETCH(bool, as_text);
        QFETCH(bool, replaced);
        FakeOpener opener(0);
        QStringList asked;
        if (replaced) {
            qv::desktop::set_url_opener([&asked](const QUrl& url) {
                asked << url.toString();
                return true;
            });
        }
        auto restore = qScopeGuard([] { qv::desktop::set_url_opener({}); });
        QObject context;
        std::optional<qv::desktop::OpenOutcome> outcome;
        const auto done = [&outcome](const qv::desktop::OpenOutcome& o) { outcome = o; };
        if (as_text) {
            qv::desktop::open_url(address, &context, done);
        } else {
            qv::desktop::open_url(QUrl(address), &context, done);
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
        QVERIFY(!outcome->opened);
        QCOMPARE(outcome->cause, QStringLiteral("无法打开 ") + address +
                                     QStringLiteral("：这个地址无效，无法完整交给浏览器"));
        QCOMPARE(opener.handed(), QStringList());
        QCOMPARE(asked, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "test_desktop.moc"
