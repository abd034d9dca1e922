/*
 * Brings the freshly built condition-diagram form to its working state in two ordered steps. First
 * the fields that depend on check boxes are locked, default texts are set and the update functions
 * are called directly; then the signals are connected, and from there on changes reach the
 * handlers. A failure in the first step is logged and turned into a request to end the program.
 * The help button's handler looks up the hosting window itself and falls back to a message.
 */
#include "condition_diagram/cd_main_window.h"

#include "common/desktop.h"
#include "common/logging.h"
#include "common/shell.h"
#include "condition_diagram/input_logic.h"
#include "condition_diagram/run_control.h"
#include "condition_diagram/tab_state.h"

#include <QCoreApplication>
#include <exception>

namespace condition_diagram {

void init_main_ui(Ui_MainWindow* ui) {
    try {
        state_of(ui);
        ui->checkBox_sta_FT->setDisabled(true);
        // No handler has seen the boxes' initial state, so the fields that depend on them are
        // locked here by hand.
        if (ui->checkBox_sta_FT->isChecked()) {
            ui->lineEdit_H1->setDisabled(true);
            ui->lineEdit_h1->setDisabled(true);
        }
        if (ui->checkBox_IF_autoDZ->isChecked()) {
            ui->comboBox_DZ_useT->setDisabled(true);
            ui->comboBox_DZ_W->setDisabled(true);
            ui->comboBox_DZ_S->setDisabled(true);
        }
        // On a combo box that is not editable, setCurrentText selects the entry with this text and
        // changes nothing when there is none.
        ui->comboBox_HF->setCurrentText(QStringLiteral("800"));
        ui->comboBox_DR->setCurrentText(QStringLiteral("450"));
        ui->comboBox_HR->setCurrentText(QStringLiteral("650"));
        ui->comboBox_D->setCurrentText(QStringLiteral("1000"));
        // With bind_control still to come, the texts above trigger none of its handlers. The
        // updates are therefore called directly, and after the texts, so that they work on the new
        // values.
        update_ft(ui);
        update_dr(ui);
        update_total_h(ui);
        update_tuben1_size(ui);
        update_tuben2_size(ui);
        update_tuben3_size(ui);
        update_tuben4_size(ui);
        update_tuben5_size(ui);
        update_david(ui);
    } catch (const std::exception& e) {
        qv::log::get(QStringLiteral("module"))
            .error(QStringLiteral("错误: ") + QString::fromUtf8(e.what()));
        // ExitRequest is itself a std::runtime_error, so one thrown inside the try block also
        // lands here and leaves with code 1, its text kept.
        throw qv::ExitRequest(1, e.what());
    } catch (...) {
        qv::log::get(QStringLiteral("module")).error(QStringLiteral("错误: 未知错误"));
        throw qv::ExitRequest(1);
    }
}

// A second call would add a second set of connections and run each handler twice. The lambdas hold
// the bare ui pointer, so the form structure must live as long as the context object.
void bind_control(Ui_MainWindow* ui) {
    // Every connection uses the tab state as its context, so that none outlives the form.
    QObject* ctx = &state_of(ui);
    // clicked is emitted for the user's clicks but not for setChecked, so code that changes this
    // box must call the handler itself.
    QObject::connect(ui->checkBox_sta_FT, &QCheckBox::clicked, ctx,
                     [ui]() { checkbox_sta_ft_on_clicked(ui, ui->checkBox_sta_FT->isChecked()); });
    QObject::connect(ui->comboBox_D, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_d_on_textchanged(ui); });
    QObject::connect(ui->checkBox_RKSK_NUMFBU, &QCheckBox::clicked, ctx, [ui]() {
        checkbox_rksk_numfbu_on_clicked(ui, ui->checkBox_RKSK_NUMFBU->isChecked());
    });
    QObject::connect(ui->checkBox_IF_noDZ, &QCheckBox::clicked, ctx, [ui]() {
        checkbox_if_nodz_on_clicked(ui, ui->checkBox_IF_noDZ->isChecked());
    });
    // toggled, unlike clicked, also follows changes made by code.
    QObject::connect(ui->checkBox_IF_autoDZ, &QCheckBox::toggled, ctx, [ui]() {
        checkbox_if_autodz_on_toggled(ui, ui->checkBox_IF_autoDZ->isChecked());
    });
    QObject::connect(ui->comboBox_DZ_W, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_dz_w_on_textchanged(ui); });
    // toggled reports checking and unchecking alike, so a switch from one button to the other runs
    // update_dr twice.
    QObject::connect(ui->radioButton_RK, &QRadioButton::toggled, ctx, [ui]() { update_dr(ui); });
    QObject::connect(ui->radioButton_SK, &QRadioButton::toggled, ctx, [ui]() { update_dr(ui); });
    QObject::connect(ui->spinBox_NP, &QSpinBox::valueChanged, ctx,
                     [ui]() { spinbox_np_on_value_changed(ui); });
    QObject::connect(ui->spinBox_NF, &QSpinBox::valueChanged, ctx,
                     [ui]() { spinbox_nf_on_value_changed(ui); });
    QObject::connect(ui->comboBox_HF, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_hf_on_value_changed(ui); });
    // textChanged is emitted for setText as well as for typing, so a handler that writes into one
    // of these line edits sets off that field's own handler.
    QObject::connect(ui->lineEdit_HT, &QLineEdit::textChanged, ctx,
                     [ui]() { lineedit_ht_on_text_changed(ui); });
    QObject::connect(ui->lineEdit_HD, &QLineEdit::textChanged, ctx,
                     [ui]() { lineedit_hd_on_text_changed(ui); });
    QObject::connect(ui->lineEdit_HB, &QLineEdit::textChanged, ctx,
                     [ui]() { lineedit_hb_on_text_changed(ui); });
    QObject::connect(ui->lineEdit_H2, &QLineEdit::textChanged, ctx,
                     [ui]() { lineedit_h2_on_text_changed(ui); });
    // H1 and h1 are different fields whose names, like those of their handlers, differ only in
    // case.
    QObject::connect(ui->lineEdit_H1, &QLineEdit::textChanged, ctx,
                     [ui]() { lineedit_H1_on_text_changed(ui); });
    QObject::connect(ui->lineEdit_h1, &QLineEdit::textChanged, ctx,
                     [ui]() { lineedit_h1_on_text_changed(ui); });
    QObject::connect(ui->spinBox_NR, &QSpinBox::valueChanged, ctx,
                     [ui]() { spinbox_nr_on_value_changed(ui); });
    QObject::connect(ui->comboBox_HR, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_hr_on_value_changed(ui); });
    QObject::connect(ui->pushButton_draw, &QPushButton::clicked, ctx,
                     [ui]() { pushbutton_draw_on_clicked(ui); });
    QObject::connect(ui->pushButton_check, &QPushButton::clicked, ctx,
                     [ui]() { pushbutton_check_on_clicked(ui); });
    // Ends the event loop of the whole application, not just this tab.
    QObject::connect(ui->pushButton_exit, &QPushButton::clicked, ctx,
                     []() { QCoreApplication::exit(0); });
    QObject::connect(ui->pushButton_opendrawpic, &QPushButton::clicked, ctx,
                     [ui]() { pushbutton_opendrawpic_on_clicked(ui); });
    QObject::connect(ui->comboBox_tubeN1_DN, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_tuben1_dn_on_value_changed(ui); });
    QObject::connect(ui->comboBox_tubeN2_DN, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_tuben2_dn_on_value_changed(ui); });
    QObject::connect(ui->comboBox_tubeN3_DN, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_tuben3_dn_on_value_changed(ui); });
    QObject::connect(ui->comboBox_tubeN4_DN, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_tuben4_dn_on_value_changed(ui); });
    QObject::connect(ui->comboBox_tubeN5_DN, &QComboBox::currentTextChanged, ctx,
                     [ui]() { combobox_tuben5_dn_on_value_changed(ui); });
    QObject::connect(ui->pushButton_how_set_kfbb, &QPushButton::clicked, ctx,
                     [ui]() { pushbutton_how_set_kfbb_on_clicked(ui); });
}

void pushbutton_how_set_kfbb_on_clicked(Ui_MainWindow* ui) {
    // The window is looked up at each click, because the page is moved into the tab after the form
    // is built on another window.
    if (qv::HelpNavigator* nav = qv::help_navigator_of(ui->centralwidget)) {
        nav->show_help_window(QStringLiteral("3.2"), QStringLiteral("_4"));
        return;
    }
    qv::desktop::show_message(ui->centralwidget->window(), qv::desktop::MessageKind::Information,
                              QStringLiteral("提示"), QStringLiteral("帮助功能不可用"));
}

} // namespace condition_diagram
