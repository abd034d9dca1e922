// The first-run wizard's pages, navigation and the agreement marker.
#include "app/first_run_wizard.h"
#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// Drives the first-run wizard through its pages and checks what acceptance leaves behind: one
// callback run and a marker file, or a log entry when the marker cannot be written. Each test runs
// in its own subfolder of a shared temporary directory, because the marker and the log are read
// back by paths relative to the current directory.
class TestWizard : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    int accepted_ = 0;
private slots:
    void init() {
        // One TestWizard object runs all the tests, so the count left by the previous one has to
        // be cleared.
        accepted_ = 0;
        const QString sub = dir_.path() + "/" + QTest::currentTestFunction();
        QDir().mkpath(sub);
        // Must come before the logging setup, so that Log/qvmain.log is looked for and created
        // under this test's folder.
        QDir::setCurrent(sub);
        qv::log::reset();
        qv::log::setup_logging();
    }
    void cleanup() { qv::log::reset(); }

    void navigation_keeps_page_state() {
        app::FirstRunWizard w("eula", "privacy", [this]() { ++accepted_; });
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("欢迎使用 Quenvard"));
        QCOMPARE(w.size(), QSize(700, 500));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QCOMPARE(w.page_eula->title_label->text(), QStringLiteral("最终用户许可协议 (EULA)"));
        QVERIFY(w.page_eula->back_button == nullptr);
        QCOMPARE(w.page_eula->next_button->text(), QStringLiteral("下一步"));
        QVERIFY(!w.page_eula->next_button->isEnabled());
        // Called directly because a disabled button ignores clicks; this reaches the page's own
        // check.
        w.page_eula->next(); // not agreed: nothing happens
        QCOMPARE(w.current_page, 0);

        w.page_eula->agree_radio->click();
        QVERIFY(w.page_eula->next_button->isEnabled());
        w.page_eula->agree_radio->click(); // a ticked radio stays ticked
        QVERIFY(w.page_eula->agree_radio->isChecked());
        QTest::mouseClick(w.page_eula->next_button, Qt::LeftButton);
        QCOMPARE(w.current_page, 1);
        QVERIFY(w.page_privacy->isVisible());
        QVERIFY(!w.page_eula->isVisible());
        QCOMPARE(w.page_privacy->back_button->text(), QStringLiteral("上一步"));
        QCOMPARE(w.page_privacy->next_button->text(), QStringLiteral("开始使用"));
        QVERIFY(!w.page_privacy->next_button->isEnabled());

        QTest::mouseClick(w.page_privacy->back_button, Qt::LeftButton);
        QCOMPARE(w.current_page, 0);
        QVERIFY(w.page_eula->agree_radio->isChecked());
        QVERIFY(w.page_eula->next_button->isEnabled());
        QCOMPARE(w.page_eula->next_button->text(), QStringLiteral("下一步"));
        QCOMPARE(accepted_, 0);
    }

    void accepting_writes_marker() {
        // The wizard does not create this folder itself, as marker_without_folder_is_logged shows.
        QDir().mkpath("LICENSE");
        app::FirstRunWizard w("eula", "privacy", [this]() { ++accepted_; });
        w.show();
        w.page_eula->agree_radio->click();
        w.page_eula->next_button->click();
        w.page_privacy->agree_radio->click();
        w.page_privacy->next_button->click();
        QCOMPARE(accepted_, 1);
        QVERIFY(!w.isVisible());
        QFile marker("LICENSE/agreement_accepted.txt");
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), QByteArray("accepted"));
    }

    void marker_without_folder_is_logged() {
        app::FirstRunWizard w("eula", "privacy", [this]() { ++accepted_; });
        // Skips the pages and accepts at once; with no LICENSE folder the marker fails, yet the
        // callback must still run once.
        w.accept_agreements();
        QCOMPARE(accepted_, 1);
        QVERIFY(!QDir("LICENSE").exists());
        QFile log("Log/qvmain.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // Only the fixed prefix is counted, so the text after the colon may vary.
        QCOMPARE(text.count(QStringLiteral("无法保存同意状态: ")), 1);
        QVERIFY(text.contains(" - module - ERROR - "));
    }
};

QTEST_MAIN(TestWizard)
#include "test_wizard.moc"
