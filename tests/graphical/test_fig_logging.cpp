// The graphical tab window's logging set-up: built with the program log already configured by
// start-up, or on its own without it, the window's records reach Log/qvmain.log exactly once.

#include "graphical/fig_main_window.h"
#include "graphical/vle_windows.h"

#include "common/desktop.h"
#include "common/logging.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace graphical;

class TestFigLogging : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void records_reach_program_log_once_data();
    void records_reach_program_log_once();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString old_cwd_;
    QString answer_;
    QStringList messages_;
};

void TestFigLogging::init() {
    // A fresh working folder with no Log in it, and no program log configured.
    qv::log::reset();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    old_cwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    messages_.clear();
    qv::desktop::set_open_path_asker(
        [this](QWidget*, const QString&, const QString&, const QString&) { return answer_; });
    qv::desktop::set_message_shower(
        [this](QWidget*, qv::desktop::MessageKind, const QString& title, const QString& text) {
            messages_ << title + QLatin1Char('|') + text;
        });
}

void TestFigLogging::cleanup() {
    qv::desktop::set_open_path_asker({});
    qv::desktop::set_message_shower({});
    qv::log::reset();
    QDir::setCurrent(old_cwd_);
    dir_.reset();
}

void TestFigLogging::records_reach_program_log_once_data() {
    QTest::addColumn<bool>("after_startup");
    QTest::newRow("built on its own") << false;
    QTest::newRow("built after start-up") << true;
}

void TestFigLogging::records_reach_program_log_once() {
    QFETCH(bool, after_startup);
    if (after_startup) {
        qv::log::setup_logging();
    }
    QCOMPARE(QFile::exists(QStringLiteral("Log/qvmain.log")), after_startup);
    FigMainWindow win;
    QVERIFY(QFile::exists(QStringLiteral("Log/qvmain.log")));

    // A workbook that is not there: the import window refuses it and logs why.
    answer_ = dir_->filePath(QStringLiteral("missing.xlsx"));
    win.ui->fig_pushButton_upld_vle_by_xlsx->click();
    VLEImportWindow* w = win.vle_import_window;
    QVERIFY(w);
    w->ui->pushbutton_upld_xlsx->click();
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].startsWith(QStringLiteral("错误|处理Excel文件时出错: ")),
             qPrintable(messages_[0]));
    w->close();

    QFile log(QStringLiteral("Log/qvmain.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList records =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString said = messages_[0].mid(QStringLiteral("错误|").size());
    QCOMPARE(records.filter(QStringLiteral(" - moudule_fig - ERROR - ") + said).size(), 1);
}

QTEST_MAIN(TestFigLogging)
#include "test_fig_logging.moc"
