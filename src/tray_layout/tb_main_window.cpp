/*
 * Builds the tray tab's window and ties its widgets to the field rules and the run control. The
 * constructor creates the widgets, sets their starting values and only then connects the signals,
 * so that filling the form does not set off the handlers connected here. After that the window
 * mostly forwards: each connection calls a free function with the form object, and the shared
 * state lives in TabState. The two help labels have no click signal, so an event filter passes
 * their mouse presses to on_help_label_clicked.
 */
#include "tray_layout/tb_main_window.h"

#include "common/desktop.h"
#include "common/logging.h"
#include "common/shell.h"
#include "common/svg_delegate.h"
#include "tray_layout/drawing/hole_layout.h"
#include "tray_layout/hole_pictures.h"
#include "tray_layout/input_logic.h"
#include "tray_layout/rules.h"
#include "tray_layout/run_control.h"
#include "tray_layout/tab_state.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <exception>

namespace tray_layout {

namespace {

const QString kLinkStyle = QStringLiteral("QLabel { color: #003e92; text-decoration: underline; }"
                                          "QLabel:hover { color: #0056b3; }");

// Takes over the mouse presses of a help label: any button opens help, and the label's own
// press handling does not run. The second press of a double click comes as a double-click
// event, which a widget treats as a press, so it opens help as well.
class HelpLabelFilter : public QObject {
public:
    // The parent is the watched label, so the filter goes when the label does; the window is only
    // borrowed and has to outlive it.
    HelpLabelFilter(tbMainWindow* window, QString label_type, QObject* parent)
        : QObject(parent), window_(window), label_type_(std::move(label_type)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonDblClick) {
            return QObject::eventFilter(watched, event);
        }
        // The cast is valid because only the two mouse event types get past the test above.
        window_->on_help_label_clicked(static_cast<QMouseEvent*>(event), window_->ui, label_type_);
        return true;
    }

private:
    tbMainWindow* window_;
    QString label_type_;
};

// Each item shows the pattern's name and carries its picture data under Qt::UserRole. The model
// and the delegate both become children of the box, which frees them. The rows are added before
// setModel, so the box can make the first one current at once.
void fill_pattern_box(QComboBox* box, const QStringList& patterns, int text_offset) {
    auto* model = new QStandardItemModel(box);
    for (const QString& name : patterns) {
        auto* item = new QStandardItem(name);
        item->setData(tb_svg_data(name), Qt::UserRole);
        model->appendRow(item);
    }
    box->setModel(model);
    auto* delegate = new qv::SvgDelegate(text_offset);
    delegate->setParent(box);
    box->setItemDelegate(delegate);
}

// Keeps a read-only field at least as wide as the longest text it shows, so that a layout
// short of room never cuts that text; the margins are the ones QLineEdit adds to its text.
void show_whole(QLineEdit* field, const QString& longest) {
    constexpr int kHorizontalMargin = 2; // QLineEdit's own margin on each side of the text
    constexpr int kCursor = 1;
    const QMargins text = field->textMargins();
    const QMargins contents = field->contentsMargins();
    // A text 50 pixels wide in a field without extra margins gives 50 + 2 * 2 + 1 = 55 here,
    // before the frame is added.
    const int width = field->fontMetrics().horizontalAdvance(longest) + 2 * kHorizontalMargin +
                      kCursor + text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame opt;
    opt.initFrom(field);
    opt.lineWidth = field->hasFrame()
                        ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field)
                        : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    // The style turns the content size into the size of the whole widget, adding its own frame, so
    // the result follows the platform's look. Only the width is used.
    const QSize need = field->style()->sizeFromContents(
        QStyle::CT_LineEdit, &opt, QSize(width, field->fontMetrics().height()), field);
    field->setMinimumWidth(need.width());
}

} // namespace

// The window is created without a parent; main_window is kept apart from that and serves to find
// the help navigator.
tbMainWindow::tbMainWindow(QWidget* main_window)
    : QMainWindow(nullptr), ui(new Ui_MainWindow), main_window(main_window) {
    ui->setupUi(this);
    try {
        tb_init_main_ui(ui);
    } catch (const std::exception& e) {
        // The destructor does not run for a constructor that throws.
        delete ui;
        ui = nullptr;
        // Any standard exception from the set-up becomes a request to exit with code 1 and the
        // original message.
        throw qv::ExitRequest(1, e.what());
    }
    tb_bind_control(ui);
}

tbMainWindow::~tbMainWindow() {
    delete ui;
}

void tbMainWindow::tb_init_main_ui(Ui_MainWindow* ui) {
    // The first call creates the state, here still inside the constructor's try block;
    // tb_bind_control later fetches the same object.
    state_of(ui);
    // Disabling stops the user's input only: code can still set these texts, and textChanged still
    // fires, as when a finished run writes the hole count.
    ui->tb_lineEdit_lw_BI_D->setDisabled(true);
    ui->tb_lineEdit_dysjx_di->setDisabled(true);
    ui->tb_lineEdit_dysjx_h->setDisabled(true);
    ui->tb_lineEdit_jky_behd_Ws->setDisabled(true);
    ui->tb_lineEdit_Wd->setDisabled(true);
    // Set before the connections exist, so on_D_changed does not run for this starting value.
    ui->tb_comboBox_D->setCurrentText(QStringLiteral("1000"));
    ui->checkBox_IF_auto_ws_same->setDisabled(true);
    ui->tb_lineEdit_real_holes->setDisabled(true);
    ui->tb_lineEdit_real_kong_area->setDisabled(true);
    // The largest tray (D 4000) has an area of 12.5664 m²; no run draws more holes than
    // the layout's bound.
    show_whole(ui->tb_lineEdit_real_kong_area, QStringLiteral("12.5664"));
    show_whole(ui->tb_lineEdit_real_holes, QString::number(kMaxHoleCandidates));
    init_shape_combo();
    ui->label_yiliuqu->setStyleSheet(kLinkStyle);
    ui->label_else->setStyleSheet(kLinkStyle);
}

void tbMainWindow::init_shape_combo() {
    fill_pattern_box(ui->tb_comboBox_yxckp_ab, centre_patterns(), 70);
    fill_pattern_box(ui->tb_comboBox_hole_layout, arrangement_patterns(), 50);
}

void tbMainWindow::tb_bind_control(Ui_MainWindow* ui) {
    // Every connection uses the tab state as its context, so that none outlives the form.
    QObject* ctx = &state_of(ui);
    // Leaves the application's event loop, so this button ends the whole program and not just the
    // tab.
    QObject::connect(ui->tb_pushButton_exit, &QPushButton::clicked, ctx,
                     []() { QCoreApplication::exit(0); });
    QObject::connect(ui->tb_comboBox_taban_cat, &QComboBox::currentTextChanged, ctx,
                     [ui]() { on_taban_cat_changed(ui); });
    // clicked comes from the user's action and not from setChecked, so code can set the box
    // without running the handler. The same holds for the other check box and the radio buttons
    // below.
    QObject::connect(ui->tb_checkBox_IF_auto_tbfk, &QCheckBox::clicked, ctx,
                     [ui]() { on_if_auto_tbfk_clicked(ui); });
    QObject::connect(ui->tb_comboBox_hole_layout, &QComboBox::currentTextChanged, ctx,
                     [ui]() { on_hole_layout_changed(ui); });
    QObject::connect(ui->tb_comboBox_D, &QComboBox::currentTextChanged, ctx,
                     [ui]() { on_D_changed(ui); });
    QObject::connect(ui->checkBox_IF_auto_ws_same, &QCheckBox::clicked, ctx,
                     [ui]() { on_if_auto_ws_same_clicked(ui); });
    QObject::connect(ui->tb_lineEdit_yly_frt_Ws, &QLineEdit::textChanged, ctx,
                     [ui]() { on_yly_frt_Ws_changed(ui); });
    // textChanged also fires when code sets the text. A rule that writes lw or Wd therefore
    // triggers that field's handler too, unless signals are blocked, so changes to these rules
    // must not make the two fields keep rewriting each other.
    QObject::connect(ui->tb_lineEdit_lw, &QLineEdit::textChanged, ctx,
                     [ui]() { on_lw_chanded(ui); });
    QObject::connect(ui->tb_lineEdit_Wd, &QLineEdit::textChanged, ctx,
                     [ui]() { on_wd_chanded(ui); });
    QObject::connect(ui->tb_radioButton_base_lw, &QRadioButton::clicked, ctx,
                     [ui]() { on_base_lw_clicked(ui); });
    QObject::connect(ui->tb_radioButton_base_wd, &QRadioButton::clicked, ctx,
                     [ui]() { on_base_wd_clicked(ui); });
    QObject::connect(ui->tb_pushButton_check, &QPushButton::clicked, ctx,
                     [ui]() { tb_pushbutton_check_on_clicked(ui); });
    QObject::connect(ui->tb_pushButton_draw, &QPushButton::clicked, ctx,
                     [ui]() { tb_pushbutton_draw_on_clicked(ui); });
    QObject::connect(ui->tb_pushButton_opendrawpic, &QPushButton::clicked, ctx,
                     [ui]() { tb_pushbutton_opendrawpic_on_clicked(ui); });
    // The user cannot type in this field; the handler runs when a successful drawing writes a
    // different count.
    QObject::connect(ui->tb_lineEdit_real_holes, &QLineEdit::textChanged, ctx,
                     [ui]() { tb_lineEdit_real_holes_on_changed(ui); });
    ui->label_yiliuqu->installEventFilter(
        new HelpLabelFilter(this, QStringLiteral("yiliuqu"), ui->label_yiliuqu));
    ui->label_else->installEventFilter(
        new HelpLabelFilter(this, QStringLiteral("else"), ui->label_else));
}

void tbMainWindow::on_help_label_clicked(QMouseEvent*, Ui_MainWindow*, const QString& label_type) {
    try {
        // Without a navigator the user gets a message instead. With one, "yiliuqu" leads to anchor
        // _6 and any other label type to _7, both on page 4.2.
        if (qv::HelpNavigator* nav = qv::help_navigator_of(main_window)) {
            const QString anchor = label_type == QLatin1String("yiliuqu") ? QStringLiteral("_6")
                                                                          : QStringLiteral("_7");
            nav->show_help_window(QStringLiteral("4.2"), anchor);
            return;
        }
        qv::desktop::show_message(this, qv::desktop::MessageKind::Information,
                                  QStringLiteral("提示"), QStringLiteral("帮助功能暂不可用"));
    } catch (const std::exception& e) {
        // Called from an event filter, so a failure is logged here and not thrown on into Qt's
        // event handling.
        qv::log::get(QStringLiteral("module_tb"))
            .error(QStringLiteral("打开帮助时出错: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace tray_layout
