#pragma once

// The two windows that fill the graphical tab's VLE point table: the built-in VLE systems
// and the import from the first sheet of an Excel workbook. Both are application-modal and
// write cell texts only, into the VLE table they are given; the import window reports what it
// read through the callback it is given. Closing either only hides it.

#include "graphical/excel_reader.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "graphical/ui_vle_import_form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace graphical {

struct VleSystem {
    QString name;
    QList<QPair<double, double>> points; // ascending x, from (0, 0) to (1, 1)
    QString source;
};

// The four built-in systems: "乙醇水", "甲醇水", "苯甲苯", "苯氯苯".
const QList<VleSystem>& builtin_vle_systems();

class VLESystemSelectWindow : public QMainWindow {
    Q_OBJECT
public:
    // table: the VLE table the chosen points are written into.
    explicit VLESystemSelectWindow(QTableWidget* table, QWidget* parent = nullptr);

    void on_confirm_clicked();
    void update_source_display();
    // Writes the points into the parent's table: 2 rows, one column per point.
    void set_vle_data_to_main_table(const QList<QPair<double, double>>& equilibrium_data);

    QLabel* label = nullptr;
    QComboBox* combobox_system = nullptr;
    QTextEdit* lineedit_source = nullptr;
    QPushButton* pushbutton_confirm = nullptr;
    QPushButton* pushbutton_cancel = nullptr;

private:
    void setup_ui();
    void bind_signals();

    QPointer<QTableWidget> table_;
};

// What a successful import reports: the lines of reading_report.
using ImportReport = std::function<void(const QStringList& lines)>;

class VLEImportWindow : public QMainWindow {
    Q_OBJECT
public:
    // table: the VLE table the workbook's points are written into; report: told what was
    // read after a successful import (may be empty).
    VLEImportWindow(QTableWidget* table, ImportReport report, QWidget* parent = nullptr);
    ~VLEImportWindow() override;

    // The upload handler: asks for the workbook, reads, checks, shapes and writes it.
    void on_select_excel_file();
    // Reads, checks and shapes the workbook at path and writes it into the table; failures
    // are logged and leave the window open (a failed write closes it).
    void import_file(const QString& file_path);
    void set_data_to_tablewidget_matrix(const CellMatrix& data_matrix);
    Arrangement arrangement() const;

    Ui_VLEImportWindow* ui;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QTableWidget> table_;
    ImportReport report_;
};

} // namespace graphical
