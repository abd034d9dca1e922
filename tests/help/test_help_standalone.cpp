// The help window as a program by itself: it starts in its working folder, logs its start-up
// in order and keeps running until its window is closed.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestHelpStandalone : public QObject {
    Q_OBJECT
private slots:
    void starts_and_logs_in_order();
};

void TestHelpStandalone::starts_and_logs_in_order() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkpath("Quenvard HELP/HELPContent/1入门");
    QFile page(dir.filePath("Quenvard HELP/HELPContent/1入门/1.1欢迎.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body>welcome</body></html>");
    page.close();

    QProcess help;
    help.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    help.setProcessEnvironment(env);
    help.start(QStringLiteral(QV_HELP_PROGRAM), {});
    QVERIFY(help.waitForStarted(10000));

    const QString log_path = dir.filePath("Log/help_system.log");
    auto log_text = [&]() {
        QFile f(log_path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(log_text().contains("帮助系统启动成功"), 20000);
    const QString text = log_text();
    const QStringList order = {"INFO - 帮助系统启动中...", "无法加载本地字体，使用系统默认字体",
                               "INFO - 帮助系统子窗口启动中...",
                               "INFO - 扫描完成，耗时: ", "INFO - 帮助系统启动成功"};
    qsizetype at = 0;
    for (const QString& line : order) {
        const qsizetype found = text.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line));
        at = found;
    }
    // Each record once, although the log is set up by the program and again by the window.
    QCOMPARE(text.count("帮助系统启动中..."), 1);
    QVERIFY(!text.contains("ERROR"));
    // It keeps running until its window closes.
    QVERIFY(!help.waitForFinished(300));
    help.kill();
    help.waitForFinished(10000);
}

QTEST_GUILESS_MAIN(TestHelpStandalone)
#include "test_help_standalone.moc"
