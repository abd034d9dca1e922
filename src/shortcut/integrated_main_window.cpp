#include "shortcut/integrated_main_window.h"

#include "common/board.h"
#include "common/desktop.h"
#include "common/numbers.h"
#include "common/scope_guard.h"
#include "shortcut/input_check.h"
#include "shortcut/jililan_plot_widget.h"
#include "shortcut/ui_shortcut_form.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <optional>

namespace shortcut {

namespace {

constexpr int kDebounceMs = 500;

const QString kCheckHeading = QStringLiteral("ℹ️数据检查完成，结果如下：");

QString n(double v) {
    return qv::num_text(v);
}

} // namespace

IntegratedMainWindow::IntegratedMainWindow(QWidget* parent) : QMainWindow(parent) {
    init_window();
    ui = new Ui_MainWindow;
    ui->setupUi(this);
    setGeometry(100, 100, 1050, 500);
    setFixedSize(1050, 500);
    setup_layout();
    jllcal_n_initui();
    bind_signal();
}

IntegratedMainWindow::~IntegratedMainWindow() {
    delete ui;
}

bool IntegratedMainWindow::is_number(const QString& text) {
    return qv::is_number(text);
}

void IntegratedMainWindow::init_window() {
    setWindowTitle(QStringLiteral("逐板计算理论板 - 集成吉利兰图"));
    setGeometry(100, 100, 1050, 500);
    setFixedSize(1050, 500);
}

void IntegratedMainWindow::setup_layout() {
    central_widget = new QWidget;
    central_widget->setObjectName(QStringLiteral("central_widget"));
    main_layout = new QHBoxLayout(central_widget);
    left_widget = new QWidget;
    left_widget->setObjectName(QStringLiteral("left_widget"));
    left_layout = new QVBoxLayout(left_widget);
    // The form's box moves out before its old page goes.
    left_layout->addWidget(ui->layoutWidget);
    jililan_widget = new JililanPlotWidget;
    jililan_widget->setObjectName(QStringLiteral("jililan_widget"));
    main_layout->addWidget(left_widget, 1);
    main_layout->addWidget(jililan_widget, 2);
    setCentralWidget(central_widget);
}

void IntegratedMainWindow::jllcal_n_initui() {
    ui->idc_lineEdit_jlly->setEnabled(false);
    ui->idc_lineEdit_jllx->setEnabled(false);
}

template <typename F> void IntegratedMainWindow::guarded(F f) {
    QString what;
    try {
        f();
        return;
    } catch (const std::exception& e) {
        what = QString::fromStdString(e.what());
    } catch (...) {
        what = QStringLiteral("未知错误");
    }
    try {
        ui->idc_plainTextEdit_display->appendPlainText(
            qv::time_stamp() + QLatin1Char('\n') +
            qv::framed(qv::kFailed, QStringLiteral("运行出错: ") + what));
    } catch (...) {
        // Nothing more can be told; the window stays usable.
    }
}

void IntegratedMainWindow::bind_signal() {
    connect(ui->idc_pushButton_savedocx, &QPushButton::clicked, this,
            [this] { guarded([this] { on_savedocx(); }); });
    connect(ui->idc_pushButton_cal, &QPushButton::clicked, this,
            [this] { guarded([this] { on_idc_pushButton_cal_clicked(); }); });
    connect(ui->idc_pushButton_check, &QPushButton::clicked, this,
            [this] { guarded([this] { on_idc_pushButton_check_clicked(); }); });
    connect(ui->idc_pushButton_exit, &QPushButton::clicked, this,
            [] { QCoreApplication::exit(0); });
    connect(ui->checkBox, &QCheckBox::clicked, this,
            [this] { guarded([this] { on_checkBox_clicked(); }); });

    debounce_timer = new QTimer(this);
    debounce_timer->setObjectName(QStringLiteral("debounce_timer"));
    debounce_timer->setSingleShot(true);
    connect(debounce_timer, &QTimer::timeout, this,
            [this] { guarded([this] { update_jll_cood(); }); });

    for (QLineEdit* e : {ui->idc_lineEdit_XF_LK, ui->idc_lineEdit_XD_LK, ui->idc_lineEdit_XW_LK,
                         ui->idc_lineEdit_q, ui->idc_lineEdit_rvsrmin, ui->idc_lineEdit_alpha}) {
        connect(e, &QLineEdit::textChanged, this, [this] { on_input_changed(); });
    }
    for (QLineEdit* e : {ui->idc_lineEdit_jllx, ui->idc_lineEdit_jlly}) {
        connect(e, &QLineEdit::textChanged, this,
                [this] { guarded([this] { on_jll_coordinates_changed(); }); });
    }
}

bool IntegratedMainWindow::check_data(int mode) {
    ShortcutCheckInput in;
    in.xf = ui->idc_lineEdit_XF_LK->text();
    in.xd = ui->idc_lineEdit_XD_LK->text();
    in.xw = ui->idc_lineEdit_XW_LK->text();
    in.alpha = ui->idc_lineEdit_alpha->text();
    in.q = ui->idc_lineEdit_q->text();
    in.rv = ui->idc_lineEdit_rvsrmin->text();
    in.jll_x = ui->idc_lineEdit_jllx->text();
    in.jll_y = ui->idc_lineEdit_jlly->text();
    in.manual_y = ui->checkBox->isChecked();
    const bool full = mode == 1;
    const qv::CheckReport report =
        check_shortcut_input(in, full ? CheckMode::Full : CheckMode::Silent);

    if (full) {
        QPlainTextEdit* board = ui->idc_plainTextEdit_display;
        QString text = qv::time_stamp() + QLatin1Char('\n') + kCheckHeading + QLatin1Char('\n');
        if (report.passed()) {
            board->setPlainText(text + QStringLiteral("       ✅基本数据合理\n"));
        } else {
            for (const QString& line : report.lines(QString())) {
                text += line + QLatin1Char('\n');
            }
            board->setPlainText(text);
            board->appendPlainText(
                qv::time_stamp() + QLatin1Char('\n') +
                qv::framed(qv::kFailed, QStringLiteral("数据检查不通过，无法计算")));
        }
    }
    return report.passed();
}

bool IntegratedMainWindow::read_inputs(double (&values)[6]) const {
    QLineEdit* const edits[6] = {ui->idc_lineEdit_XF_LK,   ui->idc_lineEdit_XD_LK,
                                 ui->idc_lineEdit_XW_LK,   ui->idc_lineEdit_q,
                                 ui->idc_lineEdit_rvsrmin, ui->idc_lineEdit_alpha};
    for (int i = 0; i < 6; ++i) {
        const std::optional<double> v = qv::to_finite(edits[i]->text());
        if (!v) {
            return false;
        }
        values[i] = *v;
    }
    return true;
}

double IntegratedMainWindow::given_y() const {
    return qv::to_finite(ui->idc_lineEdit_jlly->text()).value_or(-1.0);
}

void IntegratedMainWindow::on_input_changed() {
    debounce_timer->stop();
    debounce_timer->start(kDebounceMs);
}

void IntegratedMainWindow::flush_live_update() {
    if (debounce_timer->isActive()) {
        debounce_timer->stop();
        update_jll_cood();
    }
}

void IntegratedMainWindow::update_jll_cood() {
    // Writing the two coordinate fields marks the chart each time, and the update marks once
    // more at its end: the chart is redrawn once, when the update is done.
    const JililanPlotWidget::RedrawBatch batch(*jililan_widget);
    if (!check_data(0)) {
        jililan_widget->clear_marked_point();
        return;
    }
    double v[6];
    if (!read_inputs(v)) {
        return;
    }
    const bool manual = ui->checkBox->isChecked();
    jllsol.sec_init(v[0], v[1], v[2], v[3], v[4], v[5], given_y(), manual);
    if (!jllsol.cal_jll()) {
        // The fields and the marker keep the last point that could be computed.
        return;
    }
    ui->idc_lineEdit_jllx->setText(n(jllsol.jll_X));
    if (!manual) {
        ui->idc_lineEdit_jlly->setText(n(jllsol.jll_Y));
    }
    update_plot_marker();
}

void IntegratedMainWindow::on_jll_coordinates_changed() {
    update_plot_marker();
}

void IntegratedMainWindow::update_plot_marker() {
    const std::optional<double> x = qv::to_finite(ui->idc_lineEdit_jllx->text());
    const std::optional<double> y = qv::to_finite(ui->idc_lineEdit_jlly->text());
    if (x && y) {
        jililan_widget->mark_point(*x, *y);
    } else {
        jililan_widget->clear_marked_point();
    }
}

void IntegratedMainWindow::on_checkBox_clicked() {
    if (ui->checkBox->isChecked()) {
        ui->idc_lineEdit_jlly->setEnabled(true);
    } else {
        ui->idc_lineEdit_jlly->setEnabled(false);
        update_jll_cood();
    }
}

void IntegratedMainWindow::on_idc_pushButton_check_clicked() {
    flush_live_update();
    check_data(1);
}

QString IntegratedMainWindow::summary_line() const {
    return QStringLiteral("理论板数NT(不包括再沸器)：") + qv::int_text(jllsol.NT_round) +
           QStringLiteral("块，进料板位置NF：第") + qv::int_text(jllsol.NF_round) +
           QStringLiteral("块，最小回流比Rmin：") + n(jllsol.rmin) + QStringLiteral(";回流比R：") +
           n(jllsol.R) + QStringLiteral("，最小理论板数Nmin：") + n(jllsol.Nmin) +
           QStringLiteral("，吉利兰图X值：") + n(jllsol.jll_X) + QStringLiteral("，吉利兰图Y值：") +
           n(jllsol.jll_Y) + QStringLiteral("。");
}

void IntegratedMainWindow::on_idc_pushButton_cal_clicked() {
    bool passed = false;
    {
        set_btn_is_disable(2);
        const auto unlock = qv::on_scope_exit([this] { set_btn_is_disable(0); });
        flush_live_update();
        passed = check_data(1);
    }
    if (!passed) {
        return;
    }
    QPlainTextEdit* board = ui->idc_plainTextEdit_display;
    double v[6];
    if (!read_inputs(v)) {
        return;
    }
    jllsol.sec_init(v[0], v[1], v[2], v[3], v[4], v[5], given_y(), ui->checkBox->isChecked());
    if (!jllsol.cal_jll()) {
        board->appendPlainText(
            qv::time_stamp() + QLatin1Char('\n') +
            qv::framed(qv::kFailed, QStringLiteral("计算失败：") + jllsol.error_text));
        return;
    }
    jllsol.create_cal_text();
    qv::board_start(board, qv::framed(qv::kDone, QStringLiteral("计算完成！")) + QLatin1Char('\n') +
                               summary_line());
    board->appendPlainText(QStringLiteral("\n计算过程如下：\n"));
    board->appendPlainText(jllsol.cal_text);
}

void IntegratedMainWindow::set_btn_is_disable(int mode) {
    const bool disabled = mode == 2;
    for (QPushButton* b : {ui->idc_pushButton_check, ui->idc_pushButton_savedocx,
                           ui->idc_pushButton_cal, ui->idc_pushButton_exit}) {
        b->setDisabled(disabled);
    }
}

void IntegratedMainWindow::choose_docx_save_path() {
    docx_path = qv::desktop::ask_save_path(this, QStringLiteral("选择文件保存位置"),
                                           QStringLiteral("简洁法计算过程.docx"),
                                           QStringLiteral("WORD文档 (*.docx)"));
    ui->idc_plainTextEdit_display->appendPlainText(
        QLatin1Char('\n') + qv::framed(qv::kInfo, docx_path.isEmpty()
                                                      ? QStringLiteral("取消选择保存位置")
                                                      : QStringLiteral("选择完成")));
}

void IntegratedMainWindow::on_savedocx() {
    choose_docx_save_path();
    if (docx_path.isEmpty()) {
        return;
    }
    QPlainTextEdit* board = ui->idc_plainTextEdit_display;
    if (!jllsol.cal_text.isEmpty()) {
        const QString mes = jllsol.write_to_docx(docx_path);
        docx_path.clear();
        board->appendPlainText(qv::time_stamp() + QLatin1Char('\n') + qv::framed(qv::kInfo, mes));
    } else {
        board->appendPlainText(qv::time_stamp() + QLatin1Char('\n') +
                               qv::framed(qv::kInfo, QStringLiteral("无计算结果可以保存")));
    }
}

} // namespace shortcut
