/*
 * Turns user actions on the table into cell changes, working on the current cell or the selected
 * ranges. Copy and paste share one text form, tabs between cells and newlines between rows, so
 * blocks can be exchanged with a spreadsheet. Paste may widen the table but never adds rows.
 * Typing into the last column makes check_and_add_column append another, which keeps a free column
 * at the right.
 */
#include "graphical/fig_main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

// The editing of the graphical tab's VLE table: the spare column behind the last one filled,
// copy, paste, clear and backspace on the selected cells, and the table's context menu.
namespace graphical {

// Only non-blank text in the last column counts; spaces do not. With 14 columns, an entry at index
// 13 inserts index 14, headed "15". Filling any earlier column changes nothing, so the table does
// not grow on each edit.
void FigMainWindow::check_and_add_column(QTableWidgetItem* item) {
    if (!item) {
        return;
    }
    QTableWidget* t = ui->tableWidget;
    const int n = t->columnCount();
    if (item->column() == n - 1 && !item->text().trimmed().isEmpty()) {
        t->insertColumn(n);
        t->setHorizontalHeaderItem(n, new QTableWidgetItem(QString::number(n + 1)));
        t->horizontalHeader()->setSectionResizeMode(n, QHeaderView::ResizeToContents);
    }
}

// Ranges are written one below the other in the order Qt returns them, even if they lie side by
// side in the table. A cell without an item is copied as empty text, which keeps the columns
// aligned.
void FigMainWindow::copy_selected_cells() {
    QTableWidget* t = ui->tableWidget;
    const QList<QTableWidgetSelectionRange> ranges = t->selectedRanges();
    if (ranges.isEmpty()) {
        return;
    }
    QString text;
    for (const QTableWidgetSelectionRange& r : ranges) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            QStringList cells;
            for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
                const QTableWidgetItem* item = t->item(row, col);
                cells.append(item ? item->text() : QString());
            }
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
    // Besides the last line break, this drops trailing empty rows of a one-column selection. An
    // empty row of two or more columns still holds a tab and stays.
    while (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    QApplication::clipboard()->setText(text);
}

void FigMainWindow::paste_from_clipboard() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        return;
    }
    QTableWidget* t = ui->tableWidget;
    const int r0 = t->currentRow();
    const int c0 = t->currentColumn();
    if (r0 < 0 || c0 < 0) {
        return;
    }
    // The block's top left corner goes to the current cell. A blank line writes nothing but still
    // uses up its row: with lines "a", "" and "b" from row 0, "b" lands in row 2 and row 1 keeps
    // its content.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            continue;
        }
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j) {
            const int row = r0 + i;
            const int col = c0 + j;
            // Rows past the end of the table are dropped.
            if (row >= t->rowCount()) {
                continue;
            }
            // Columns are filled left to right, so col is at most the present column count and the
            // new column joins at the right edge.
            if (col >= t->columnCount()) {
                t->insertColumn(col);
            }
            // The table takes ownership of the new item and deletes the one it replaces.
            t->setItem(row, col, new QTableWidgetItem(cells[j]));
        }
    }
}

void FigMainWindow::clear_selected_cells() {
    QTableWidget* t = ui->tableWidget;
    for (const QTableWidgetSelectionRange& r : t->selectedRanges()) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
                if (QTableWidgetItem* item = t->item(row, col)) {
                    item->setText(QString());
                } else {
                    t->setItem(row, col, new QTableWidgetItem(QString()));
                }
            }
        }
    }
}

// Acts on the current cell alone, whatever else is selected, and leaves it open for typing. An
// item is created first where the cell has none, because editItem needs one to open.
void FigMainWindow::handle_backspace() {
    QTableWidget* t = ui->tableWidget;
    const int row = t->currentRow();
    const int col = t->currentColumn();
    if (row < 0 || col < 0) {
        return;
    }
    QTableWidgetItem* item = t->currentItem();
    if (item) {
        item->setText(QString());
    } else {
        item = new QTableWidgetItem(QString());
        t->setItem(row, col, item);
    }
    t->editItem(item);
}

void FigMainWindow::show_context_menu(const QPoint& /*pos*/) {
    QMenu menu;
    QFont f = menu.font();
    f.setPointSize(9);
    menu.setFont(f);
    QAction* copy = menu.addAction(QStringLiteral("复制"));
    QAction* paste = menu.addAction(QStringLiteral("粘贴"));
    QAction* clear = menu.addAction(QStringLiteral("清除"));
    connect(copy, &QAction::triggered, this, [this]() { copy_selected_cells(); });
    connect(paste, &QAction::triggered, this, [this]() { paste_from_clipboard(); });
    connect(clear, &QAction::triggered, this, [this]() { clear_selected_cells(); });
    // exec blocks until the menu closes, so the menu can live on the stack. The cursor gives the
    // global position that exec expects.
    menu.exec(QCursor::pos());
}

} // namespace graphical
