/*
 * Builds the tab's page and routes widget signals to the handlers. The constructor's order
 * matters: setupUi has to create the form before setup_layout moves it beside the chart, and
 * before fields are disabled and signals connected. Apart from the exit button and the restart of
 * the timer, the connected handlers run through guarded, which turns an exception into a failure
 * line on the board.
 */
#include "shortcut/integrated_main_window.h"

#include "common/board.h"
#include "common/numbers.h"
#include "shortcut/jililan_plot_widget.h"
#include "shortcut/ui_shortcut_form.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace shortcut {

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
    // QMainWindow deletes its previous central widget here and takes ownership of the new one, so
    // nothing still needed may be left on the old page.
    setCentralWidget(central_widget);
}

void IntegratedMainWindow::jllcal_n_initui() {
    ui->idc_lineEdit_jlly->setEnabled(false);
    ui->idc_lineEdit_jllx->setEnabled(false);
}

// Exceptions must not pass from a slot into Qt's event loop, so they end here. The text is only
// collected in the handlers and written afterwards, in one place for both kinds.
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
    // Building or appending the message can throw as well, for instance when memory is short.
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
    // clicked reports the user's clicks, not a setChecked from code.
    connect(ui->checkBox, &QCheckBox::clicked, this,
            [this] { guarded([this] { on_checkBox_clicked(); }); });

    // Created before the edits are connected, since on_input_changed uses the pointer untested.
    debounce_timer = new QTimer(this);
    debounce_timer->setObjectName(QStringLiteral("debounce_timer"));
    debounce_timer->setSingleShot(true);
    connect(debounce_timer, &QTimer::timeout, this,
            [this] { guarded([this] { update_jll_cood(); }); });

    for (QLineEdit* e : {ui->idc_lineEdit_XF_LK, ui->idc_lineEdit_XD_LK, ui->idc_lineEdit_XW_LK,
                         ui->idc_lineEdit_q, ui->idc_lineEdit_rvsrmin, ui->idc_lineEdit_alpha}) {
        connect(e, &QLineEdit::textChanged, this, [this] { on_input_changed(); });
    }
    // textChanged also reports text set by code, so a computed point moves the marker just as a
    // typed one does.
    for (QLineEdit* e : {ui->idc_lineEdit_jllx, ui->idc_lineEdit_jlly}) {
        connect(e, &QLineEdit::textChanged, this,
                [this] { guarded([this] { on_jll_coordinates_changed(); }); });
    }
}

} // namespace shortcut
