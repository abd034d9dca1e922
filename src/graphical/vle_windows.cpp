/*
 * Fills a table widget with x and y values, either from a fixed list of systems or from a workbook
 * chosen by the user. The selection window looks the chosen name up in the list, once to show its
 * source and again to write its points. The import window hands reading, checking and shaping to a
 * worker thread, waits for it in a local event loop, and then logs, writes and reports on its own
 * thread. Both windows hold the table through a guarded pointer and test it before writing, since
 * the table may be destroyed before them.
 */
#include "graphical/vle_windows.h"

#include "common/desktop.h"
#include "common/fonts.h"
#include "common/logging.h"
#include "common/numbers.h"
#include "common/svg_delegate.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace graphical {

namespace {

qv::log::Logger& logger() {
    return qv::log::get(QStringLiteral("moudule_fig"));
}

// ImportError is tried first because it carries its message as a QString; the what() of other
// exceptions is decoded as UTF-8.
QString error_text(const std::exception& e) {
    if (const auto* ie = dynamic_cast<const ImportError*>(&e)) {
        return ie->text();
    }
    return QString::fromUtf8(e.what());
}

// Pairs the values by index and stops at the end of the shorter list. A value left out of one list
// would therefore shift every later pair and drop the last one without a message.
QList<QPair<double, double>> zip_points(const QList<double>& x, const QList<double>& y) {
    QList<QPair<double, double>> pts;
    for (int i = 0; i < x.size() && i < y.size(); ++i) {
        pts.append({x[i], y[i]});
    }
    return pts;
}

// An empty family leaves the application's default family in place, while the size and the weight
// are still applied.
QFont bold_9(const QString& family) {
    QFont f;
    if (!family.isEmpty()) {
        f.setFamily(family);
    }
    f.setPointSize(9);
    f.setBold(true);
    return f;
}

// The place marker takes the value cells. It stands before the last rectangle so that the dark
// outline is painted over the cell borders. The heading is 80 high and six cells of 55 follow,
// which gives the 410 of the frame: 80 + 6 * 55 = 410.
const QString kVerticalSvg = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="140" height="500" viewBox="0 0 140 500">)"
    R"(<rect x="20" y="0" width="100" height="410" fill="white" stroke="#d0d0d0" stroke-width="1"/>)"
    R"(<rect x="20" y="0" width="50" height="80" fill="#f0f0f0" stroke="#d0d0d0" stroke-width="1"/>)"
    R"(<rect x="70" y="0" width="50" height="80" fill="#f0f0f0" stroke="#d0d0d0" stroke-width="1"/>)"
    R"(<text x="45" y="50" font-family="sans-serif" font-size="60" font-weight="bold" fill="#333" text-anchor="middle">x</text>)"
    R"(<text x="95" y="50" font-family="sans-serif" font-size="60" font-weight="bold" fill="#333" text-anchor="middle">y</text>)"
    "%1"
    R"(<rect x="20" y="0" width="100" height="410" fill="none" stroke="#333" stroke-width="2"/>)"
    R"(</svg>)");

// The same picture turned on its side: the headings form a column 80 wide, and the cells run to
// the right up to 410.
const QString kHorizontalSvg = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="500" height="140" viewBox="0 0 500 140">)"
    R"(<rect x="0" y="57" width="410" height="100" fill="white" stroke="#d0d0d0" stroke-width="1"/>)"
    R"(<rect x="0" y="57" width="80" height="50" fill="#f0f0f0" stroke="#d0d0d0" stroke-width="1"/>)"
    R"(<rect x="0" y="107" width="80" height="50" fill="#f0f0f0" stroke="#d0d0d0" stroke-width="1"/>)"
    R"(<text x="40" y="97" font-family="sans-serif" font-size="60" font-weight="bold" fill="#333" text-anchor="middle">x</text>)"
    R"(<text x="40" y="142" font-family="sans-serif" font-size="60" font-weight="bold" fill="#333" text-anchor="middle">y</text>)"
    "%1"
    R"(<rect x="0" y="57" width="410" height="100" fill="none" stroke="#333" stroke-width="2"/>)"
    R"(</svg>)");

// The starts are the cell offsets along the long side, 55 apart from the end of the heading at 80;
// the last cell runs from 355 to 410. The fixed pairs, 57 and 107 or 20 and 70, are the positions
// of the x and y headings, so they must change together with the templates above.
QString arrangement_svg(bool horizontal) {
    QString cells;
    const int starts[] = {80, 135, 190, 245, 300, 355};
    for (const int s : starts) {
        if (horizontal) {
            for (const int y : {57, 107}) {
                cells +=
                    QStringLiteral(
                        R"(<rect x="%1" y="%2" width="55" height="50" fill="white" stroke="#d0d0d0" stroke-width="1"/>)")
                        .arg(s)
                        .arg(y);
            }
        } else {
            for (const int x : {20, 70}) {
                cells +=
                    QStringLiteral(
                        R"(<rect x="%1" y="%2" width="50" height="55" fill="white" stroke="#d0d0d0" stroke-width="1"/>)")
                        .arg(x)
                        .arg(s);
            }
        }
    }
    return (horizontal ? kHorizontalSvg : kVerticalSvg).arg(cells);
}

} // namespace

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. The name is the lookup key for both the source display and the confirm button, and the
// first match wins, so names must stay distinct. In the first system x and y are both 0.8943 near
// the end: the ethanol-water azeotrope, where the curve meets the diagonal.
const QList<VleSystem>& builtin_vle_systems() {
    static const QList<VleSystem> systems = {
        {QStringLiteral("乙醇水"),
         zip_points({0.0, 0.019, 0.0721, 0.0966, 0.1238, 0.1661, 0.2337, 0.2608, 0.3273, 0.3965,
                     0.5079, 0.5198, 0.5732, 0.6763, 0.7472, 0.8943, 1.0},
                    {0.0, 0.17, 0.3891, 0.4375, 0.4704, 0.5089, 0.5445, 0.558, 0.5826, 0.6122,
                     0.6564, 0.6599, 0.6841, 0.7385, 0.7815, 0.8943, 1.0}),
         QStringLiteral(
             "Perry's Chemical Engineers' Handbook（化学工程师手册），乙醇-水常压汽液平衡数据")},
        {QStringLiteral("甲醇水"),
         zip_points({0.0, 0.02, 0.04, 0.06, 0.08, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9,
                     0.95, 1.0},
                    {0.0, 0.134, 0.23, 0.304, 0.365, 0.418, 0.517, 0.579, 0.665, 0.729, 0.779,
                     0.825, 0.87, 0.915, 0.958, 0.979, 1.0}),
         QStringLiteral(
             "Perry's Chemical Engineers' Handbook（化学工程师手册），甲醇-水常压汽液平衡数据")},
        {QStringLiteral("苯甲苯"),
         zip_points({0.0, 0.0333, 0.078, 0.1136, 0.2056, 0.2588, 0.3179, 0.3731, 0.3952, 0.4616,
                     0.5326, 0.6125, 0.6742, 0.7193, 0.7832, 0.8732, 0.9315, 0.9767, 1.0},
                    {0.0, 0.0714, 0.1625, 0.2323, 0.3757, 0.4511, 0.524, 0.5858, 0.6049, 0.6761,
                     0.7375, 0.7935, 0.8353, 0.8622, 0.9002, 0.943, 0.97, 0.99, 1.0}),
         QStringLiteral("苯-甲苯-对二甲苯二元及三元体系汽液平衡的研究，化学工程，1991，19：56-60")},
        {QStringLiteral("苯氯苯"),
         zip_points({0.0, 0.09, 0.193, 0.279, 0.391, 0.462, 0.549, 0.6, 0.71, 0.801, 0.884, 0.922,
                     0.972, 1.0},
                    {0.0, 0.259, 0.483, 0.612, 0.717, 0.782, 0.83, 0.856, 0.9, 0.935, 0.967, 0.974,
                     0.985, 1.0}),
         QStringLiteral("Vapor-Liquid Equilibria for the Binary and Ternary Mixtures of Benzene, "
                        "Cyclohexane and Chlorobenzene at 40 kPa and 101.3 kPa, J. Chem. Eng. "
                        "Data, 2001, 46: 256-260")},
    };
    return systems;
}

// ---------------------------------------------------------------------------------------------

VLESystemSelectWindow::VLESystemSelectWindow(QTableWidget* table, QWidget* parent)
    : QMainWindow(parent), table_(table) {
    // The widgets must exist before bind_signals, which connects them and fills the source box at
    // once.
    setup_ui();
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(450, 230);
    setWindowTitle(QStringLiteral("选择内置的VLE数据"));
    bind_signals();
}

void VLESystemSelectWindow::setup_ui() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(15);
    layout->setContentsMargins(25, 25, 25, 25);
    const QFont font = bold_9(qv::load_fonts(QStringLiteral("b")));

    label = new QLabel(QStringLiteral("请选择二元物系："), central);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    layout->addWidget(label);

    combobox_system = new QComboBox(central);
    // The items keep the order of the list, so index 0 below selects its first system.
    for (const VleSystem& s : builtin_vle_systems()) {
        combobox_system->addItem(s.name);
    }
    combobox_system->setCurrentIndex(0);
    combobox_system->setMinimumHeight(30);
    combobox_system->setEditable(false);
    combobox_system->setFont(font);
    layout->addWidget(combobox_system);

    lineedit_source = new QTextEdit(central);
    lineedit_source->setReadOnly(true);
    // Seen only while the box is empty, which is the case when update_source_display finds no
    // system of the current name.
    lineedit_source->setPlaceholderText(QStringLiteral("数据来源"));
    lineedit_source->setMinimumHeight(45);
    lineedit_source->setMaximumHeight(80);
    lineedit_source->setAlignment(Qt::AlignLeft);
    lineedit_source->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The grey is set twice: the palette covers the placeholder, and the style sheet repeats it
    // for the text because a style sheet takes precedence over the palette.
    QPalette pal = lineedit_source->palette();
    pal.setColor(QPalette::Text, QColor(128, 128, 128));
    pal.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    lineedit_source->setPalette(pal);
    lineedit_source->setStyleSheet(QStringLiteral(
        "QTextEdit { padding: 5px; border: 1px solid #c0c0c0; background-color: white; "
        "border-radius: 2px; color: rgb(128, 128, 128); }"));
    lineedit_source->setFont(font);
    layout->addWidget(lineedit_source);

    auto* buttons = new QHBoxLayout;
    pushbutton_confirm = new QPushButton(QStringLiteral("确认"), central);
    pushbutton_cancel = new QPushButton(QStringLiteral("取消"), central);
    for (QPushButton* b : {pushbutton_confirm, pushbutton_cancel}) {
        b->setFixedSize(100, 35);
        b->setFont(font);
    }
    buttons->addStretch();
    buttons->addWidget(pushbutton_confirm);
    buttons->addWidget(pushbutton_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The window takes ownership of the central widget, and the controls are its children, so the
    // raw member pointers need no delete.
    setCentralWidget(central);
}

void VLESystemSelectWindow::bind_signals() {
    connect(pushbutton_confirm, &QPushButton::clicked, this, [this]() { on_confirm_clicked(); });
    connect(pushbutton_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(combobox_system, &QComboBox::currentTextChanged, this,
            [this](const QString&) { update_source_display(); });
    // The current index was set before the signal was connected, so no change will be announced
    // for it; this call shows the source of the first system.
    update_source_display();
}

void VLESystemSelectWindow::update_source_display() {
    const QString name = combobox_system->currentText();
    for (const VleSystem& s : builtin_vle_systems()) {
        if (s.name == name) {
            // The tooltip repeats the whole source, as the box is at most 80 pixels high and a
            // long reference may need scrolling.
            lineedit_source->setToolTip(s.source);
            lineedit_source->setPlainText(s.source);
            return;
        }
    }
    lineedit_source->setPlainText(QString());
    lineedit_source->setToolTip(QString());
}

// A match writes the points and closes the window. Without a match the table is left untouched, a
// warning is logged and the window stays open.
void VLESystemSelectWindow::on_confirm_clicked() {
    const QString name = combobox_system->currentText();
    for (const VleSystem& s : builtin_vle_systems()) {
        if (s.name == name) {
            set_vle_data_to_main_table(s.points);
            close();
            return;
        }
    }
    logger().warning(QStringLiteral("未找到系统 ") + name + QStringLiteral(" 的数据"));
}

void VLESystemSelectWindow::set_vle_data_to_main_table(
    const QList<QPair<double, double>>& equilibrium_data) {
    try {
        // The guarded pointer reads as null once the table has been destroyed. In that case
        // nothing is written, and the confirm handler still closes the window.
        QTableWidget* table = table_;
        if (!table) {
            return;
        }
        // Removes the items but keeps the row and column counts, so an empty list leaves a blank
        // table of the old size.
        table->clearContents();
        if (equilibrium_data.isEmpty()) {
            return;
        }
        table->setRowCount(2);
        table->setColumnCount(static_cast<int>(equilibrium_data.size()));
        for (int c = 0; c < equilibrium_data.size(); ++c) {
            // The table takes ownership of each item. Row 0 holds x and row 1 holds y, so a system
            // of 17 points fills 2 rows by 17 columns.
            table->setItem(0, c, new QTableWidgetItem(qv::num_text(equilibrium_data[c].first)));
            table->setItem(1, c, new QTableWidgetItem(qv::num_text(equilibrium_data[c].second)));
        }
        // The resize mode is set for single columns, so this has to follow setColumnCount, when
        // the columns exist.
        for (int c = 0; c < table->columnCount(); ++c) {
            table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        }
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("设置VLE数据到表格时出错: ") + error_text(e));
    }
}

// ---------------------------------------------------------------------------------------------

VLEImportWindow::VLEImportWindow(QTableWidget* table, ImportReport report, QWidget* parent)
    : QMainWindow(parent), ui(new Ui_VLEImportWindow), table_(table), report_(std::move(report)) {
    // Creates the widgets that every later line reaches through ui, so it has to come first.
    ui->setupUi(this);
    // The fonts come from the registered bold file, as the rest of the program's.
    const QFont label_font = bold_9(qv::load_fonts(QStringLiteral("b")));
    ui->label_data_arrangement->setFont(label_font);
    ui->combobox_data_arrangement->setFont(label_font);
    const QFont button_font = bold_9(qv::load_fonts(QStringLiteral("b")));
    ui->pushbutton_upld_xlsx->setFont(button_font);
    ui->pushbutton_cancel->setFont(button_font);
    // The arrangement list shows a picture of each layout beside its name.
    auto* model = new QStandardItemModel(ui->combobox_data_arrangement);
    // Vertical comes first and is therefore index 0, the default chosen below and restored by
    // closeEvent.
    for (const bool horizontal : {false, true}) {
        auto* item =
            new QStandardItem(horizontal ? QStringLiteral("水平") : QStringLiteral("垂直"));
        // The picture is stored as SVG text under UserRole, apart from the display text, which
        // arrangement() compares.
        item->setData(arrangement_svg(horizontal), Qt::UserRole);
        model->appendRow(item);
    }
    ui->combobox_data_arrangement->setModel(model);
    // The delegate lives as long as its combo box, which does not take ownership of it.
    auto* delegate = new qv::SvgDelegate(90, qv::SvgDelegate::Geometry::Arrangement);
    delegate->setParent(ui->combobox_data_arrangement);
    ui->combobox_data_arrangement->setItemDelegate(delegate);
    ui->combobox_data_arrangement->setCurrentIndex(0);

    setWindowModality(Qt::ApplicationModal);
    setFixedSize(400, 200);
    ui->combobox_data_arrangement->setCurrentText(QStringLiteral("垂直"));
    connect(ui->pushbutton_upld_xlsx, &QPushButton::clicked, this,
            [this]() { on_select_excel_file(); });
    connect(ui->pushbutton_cancel, &QPushButton::clicked, this, &QWidget::close);
}

// The form object was created without a parent, so it is released by hand; the widgets themselves
// are children of the window and go with it.
VLEImportWindow::~VLEImportWindow() {
    delete ui;
}

// The choice is told by the item's display text, and whatever is not the horizontal name counts as
// vertical. The name must stay the same as the one given to the item in the constructor.
Arrangement VLEImportWindow::arrangement() const {
    return ui->combobox_data_arrangement->currentText() == QStringLiteral("水平")
               ? Arrangement::Horizontal
               : Arrangement::Vertical;
}

void VLEImportWindow::on_select_excel_file() {
    const QString path =
        qv::desktop::ask_open_path(this, QStringLiteral("选择Excel文件"), QString(),
                                   QStringLiteral("Excel文件 (*.xlsx *.xls)"));
    // An empty path means that no file was chosen; the window stays open as it was.
    if (path.isEmpty()) {
        return;
    }
    import_file(path);
}

void VLEImportWindow::import_file(const QString& file_path) {
    // The workbook is read, checked and shaped on a thread of its own, so the window keeps
    // answering while a large file is read; the records are logged here afterwards.
    struct Outcome {
        CellMatrix shaped;
        ReadingNote note;
        QStringList records;
        QString error;
    };
    // Read before the worker starts, because widgets may only be used on the GUI thread. The value
    // is fixed from here on: closing the window resets the combo box but does not change a running
    // import.
    const Arrangement how = arrangement();
    // Shared by this function and the worker without a lock. That holds because this side reads it
    // only after wait() has returned. The worker captures the outcome, the path and the
    // arrangement by value and never the window, so it can finish even if the window is gone.
    auto outcome = std::make_shared<Outcome>();
    std::unique_ptr<QThread> worker(QThread::create([outcome, file_path, how]() {
        try {
            CellMatrix matrix;
            try {
                matrix = read_excel_to_matrix(file_path, how, &outcome->note);
                validate_data_matrix(matrix);
            } catch (const ImportError& e) {
                // A failure while reading or checking is kept twice: its bare text as a record
                // here, and again as the error in the outer handler after the rethrow. A failure
                // in shape_matrix sets only the error.
                outcome->records << e.text();
                throw;
            }
            outcome->shaped = shape_matrix(matrix, how);
        } catch (const std::exception& e) {
            // An exception leaving the thread function would end the program, so it is carried
            // back as text.
            outcome->error = error_text(e);
        }
    }));
    // The event loop below can run any handler, including one that destroys this window; self then
    // becomes null, while the locals here stay valid.
    QPointer<VLEImportWindow> self(this);
    QEventLoop loop;
    // Connected before the start so that a quick finish is not missed. The signal comes from the
    // worker thread and is queued for this one, so it still ends the loop if the worker is done
    // before exec() begins.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // The local loop keeps delivering clicks, and a second one would start another import inside
    // this one.
    ui->pushbutton_upld_xlsx->setEnabled(false);
    worker->start();
    loop.exec();
    // The finished signal is sent shortly before the thread has really ended, and destroying a
    // QThread that still runs is fatal.
    worker->wait();
    // No member may be touched after this point if the window was destroyed; the result is
    // dropped.
    if (!self) {
        return;
    }
    ui->pushbutton_upld_xlsx->setEnabled(true);
    for (const QString& record : outcome->records) {
        logger().error(record);
    }
    // A default QString is null, so null means that no error was stored. An exception with an
    // empty message gives an empty but non-null text and still counts as a failure.
    if (!outcome->error.isNull()) {
        const QString message = QStringLiteral("处理Excel文件时出错: ") + outcome->error;
        logger().error(message);
        // The window stays open for another file; the user is told why this one was refused.
        qv::desktop::show_message(this, qv::desktop::MessageKind::Critical, QStringLiteral("错误"),
                                  message);
        return;
    }
    // Closed while the file was read: the user no longer wants it.
    if (!isVisible()) {
        return;
    }
    // This also closes the window, so the report below is made when it is already hidden.
    set_data_to_tablewidget_matrix(outcome->shaped);
    // Calling an empty std::function would throw, hence the test. Each column is one point, so the
    // length of the first row is the count: a row of 12 cells reports 12 points.
    if (report_) {
        const int points =
            outcome->shaped.isEmpty() ? 0 : static_cast<int>(outcome->shaped[0].size());
        report_(reading_report(outcome->note, how, points));
    }
}

void VLEImportWindow::set_data_to_tablewidget_matrix(const CellMatrix& data_matrix) {
    try {
        QTableWidget* table = table_;
        if (!table) {
            logger().error(QStringLiteral("未找到主窗口的tableWidget"));
            // The handler at the end of this method catches this, so it does not reach the caller
            // and the window is still closed.
            throw ImportError(QStringLiteral("未找到主窗口的tableWidget"));
        }
        table->clearContents();
        table->setRowCount(static_cast<int>(data_matrix.size()));
        // The width is taken from the first row, so the rows are expected to be equally long; an
        // empty matrix has no first row and gives 0 columns.
        table->setColumnCount(data_matrix.isEmpty() ? 0 : static_cast<int>(data_matrix[0].size()));
        for (int r = 0; r < data_matrix.size(); ++r) {
            for (int c = 0; c < data_matrix[r].size(); ++c) {
                table->setItem(r, c, new QTableWidgetItem(data_matrix[r][c].display()));
            }
        }
        for (int c = 0; c < table->columnCount(); ++c) {
            table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        }
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("设置数据到tableWidget时出错: ") + error_text(e));
    }
    // Stands outside the try block so that the window closes after a failed write as well.
    close();
}

void VLEImportWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides the window, so the choice would otherwise still be there when the same
    // object is shown again.
    ui->combobox_data_arrangement->setCurrentText(QStringLiteral("垂直"));
    QMainWindow::closeEvent(event);
}

} // namespace graphical
