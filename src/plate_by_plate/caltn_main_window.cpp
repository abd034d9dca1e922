#include "plate_by_plate/caltn_main_window.h"

#include "common/board.h"
#include "common/desktop.h"
#include "common/numbers.h"
#include "common/scope_guard.h"
#include "plate_by_plate/input_check.h"
#include "plate_by_plate/stair_chart.h"

#include <QCoreApplication>
#include <exception>

namespace plate_by_plate {

namespace {
const QString kSaveTitle = QStringLiteral("选择文件保存位置");

QString error_text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}
} // namespace

caltnMainWindow::caltnMainWindow() : QMainWindow(nullptr), ui(new Ui_MainWindow) {
    ui->setupUi(this);
    ui_init();
    bind_signal();
}

caltnMainWindow::~caltnMainWindow() {
    // A chart still being written is finished first: its thread must not outlive it.
    for (StairChartWriter* writer : findChildren<StairChartWriter*>()) {
        writer->wait();
    }
    delete ui;
}

void caltnMainWindow::bind_signal() {
    connect(ui->pushButton_cal, &QPushButton::clicked, this, [this]() { on_cal_start(); });
    connect(ui->pushButton_savedocx, &QPushButton::clicked, this, [this]() { on_savedocx(); });
    connect(ui->pushButton_savecurve, &QPushButton::clicked, this, [this]() { on_plot(); });
    connect(ui->pushButton_exit, &QPushButton::clicked, this, []() { QCoreApplication::exit(0); });
}

void caltnMainWindow::set_btn_is_disable(int mode) {
    const bool disabled = mode != 0;
    ui->pushButton_cal->setDisabled(disabled);
    ui->pushButton_savedocx->setDisabled(disabled);
    ui->pushButton_savecurve->setDisabled(disabled);
    ui->pushButton_exit->setDisabled(disabled);
}

bool caltnMainWindow::is_number(const QString& s) {
    return qv::is_number(s);
}

void caltnMainWindow::append(const QString& text) {
    ui->plainTextEdit_display->appendPlainText(text);
}

QWidget* caltnMainWindow::dialog_parent() const {
    return ui->centralwidget->window();
}

bool caltnMainWindow::check_data() {
    const PlateInputs in{ui->lineEdit_XF_LK->text(),       ui->lineEdit_XD_LK->text(),
                         ui->lineEdit_XW_LK->text(),       ui->lineEdit_alpha->text(),
                         ui->lineEdit_distill_k->text(),   ui->lineEdit_distill_b->text(),
                         ui->lineEdit_stripping_k->text(), ui->lineEdit_stripping_b->text()};
    const qv::CheckReport report = check_inputs(in);
    if (report.passed()) {
        return true;
    }
    QString list;
    for (const QString& line : report.lines(QString())) {
        list += line + QLatin1Char('\n');
    }
    ui->plainTextEdit_display->setPlainText(qv::time_stamp() + QStringLiteral("\n") + qv::kInfo +
                                            QStringLiteral("数据检查完成，存在以下问题：\n") +
                                            list);
    append(qv::time_stamp() + QLatin1Char('\n') +
           qv::framed(qv::kFailed, QStringLiteral("数据检查不通过，无法计算")));
    return false;
}

void caltnMainWindow::on_cal_start() {
    set_btn_is_disable(2);
    const auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
    try {
        if (!check_data()) {
            return;
        }
        const auto value = [](const QLineEdit* edit) {
            return qv::to_finite(edit->text()).value();
        };
        auto solution = std::make_unique<CalSolution>(
            value(ui->lineEdit_XF_LK), value(ui->lineEdit_XD_LK), value(ui->lineEdit_XW_LK),
            value(ui->lineEdit_alpha), value(ui->lineEdit_distill_k), value(ui->lineEdit_distill_b),
            value(ui->lineEdit_stripping_k), value(ui->lineEdit_stripping_b));
        const QString stamp = qv::time_stamp();
        const int total = solution->cal();
        if (!solution->complete()) {
            // A stepping that stopped early is no result: nothing of it may be charted or
            // reported as if it were complete.
            calsloution.reset();
            ui->plainTextEdit_display->setPlainText(stamp + QLatin1Char('\n') +
                                                    qv::framed(qv::kFailed, solution->stop_reason));
            return;
        }
        calsloution = std::move(solution);
        ui->plainTextEdit_display->setPlainText(
            stamp + QLatin1Char('\n') + qv::framed(qv::kDone, QStringLiteral("计算完成！")) +
            QLatin1Char('\n') + summary_line(*calsloution, total));
        append(QStringLiteral("\n计算过程如下：\n"));
        append(calsloution->cal_text);
    } catch (const std::exception& e) {
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("计算时出错: ") + error_text(e)));
    }
}

void caltnMainWindow::choose_jieti_save_path() {
    jieti_path =
        qv::desktop::ask_save_path(dialog_parent(), kSaveTitle, QStringLiteral("阶梯图.png"),
                                   QStringLiteral("图形文件 (*.png)"));
    append(QLatin1Char('\n') + qv::framed(qv::kInfo, jieti_path->isEmpty()
                                                         ? QStringLiteral("取消选择保存位置")
                                                         : QStringLiteral("选择完成")));
}

void caltnMainWindow::choose_docx_save_path() {
    docx_path =
        qv::desktop::ask_save_path(dialog_parent(), kSaveTitle, QStringLiteral("逐板计算过程.docx"),
                                   QStringLiteral("WORD文档 (*.docx)"));
    append(QLatin1Char('\n') + qv::framed(qv::kInfo, docx_path->isEmpty()
                                                         ? QStringLiteral("取消选择保存位置")
                                                         : QStringLiteral("选择完成")));
}

void caltnMainWindow::on_savedocx() {
    try {
        choose_docx_save_path();
        if (docx_path->isEmpty()) {
            return;
        }
        if (!calsloution || calsloution->cal_text.isEmpty()) {
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kInfo, QStringLiteral("无计算结果可以保存")));
            return;
        }
        const QString result = calsloution->write_to_docx(*docx_path);
        docx_path.reset();
        append(qv::time_stamp() + QLatin1Char('\n') + qv::framed(qv::kInfo, result));
    } catch (const std::exception& e) {
        docx_path.reset();
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("保存docx文件时出错: ") + error_text(e)));
    }
}

void caltnMainWindow::on_plot() {
    try {
        choose_jieti_save_path();
        if (jieti_path->isEmpty()) {
            return;
        }
        if (!calsloution || calsloution->cal_text.isEmpty()) {
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kInfo, QStringLiteral("无法绘制：无计算结果")));
            return;
        }
        const QString path = *jieti_path;
        jieti_path.reset();
        // The chart is drawn here; encoding and writing the picture run on a worker, so the
        // window answers at once and the board reports when the picture is saved.
        StairChartWriter* writer = nullptr;
        try {
            writer = calsloution->plot_curve(path, this);
        } catch (const std::exception& e) {
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kFailed, QStringLiteral("阶梯图无法绘制或保存（") + path +
                                               QStringLiteral("）: ") + error_text(e)));
            return;
        }
        connect(writer, &QThread::finished, this,
                [this, writer, path]() { on_chart_written(writer, path); });
        writer->start();
    } catch (const std::exception& e) {
        jieti_path.reset();
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("绘制阶梯图时出错: ") + error_text(e)));
    }
}

void caltnMainWindow::on_chart_written(StairChartWriter* writer, const QString& path) {
    writer->wait();
    const auto release = qv::on_scope_exit([writer]() { writer->deleteLater(); });
    try {
        if (!writer->error().isEmpty()) {
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kFailed, QStringLiteral("阶梯图无法绘制或保存（") + path +
                                               QStringLiteral("）: ") + writer->error()));
            return;
        }
        const QString result = CalSolution::show_chart(*writer);
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kDone, QStringLiteral("绘制完成")));
        append(QLatin1Char('\n') + qv::framed(qv::kInfo, result));
    } catch (const std::exception& e) {
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("绘制阶梯图时出错: ") + error_text(e)));
    }
}

} // namespace plate_by_plate
