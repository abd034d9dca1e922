/*
 * Turns the cells of a table widget into numeric points, with row 0 giving x and row 1 giving y.
 * The texts are read out first, then cut to the columns in use, then completed with the end
 * columns, and the last step drops the columns that do not hold two numbers. The cut has to come
 * before the completion, because the direction is judged from the first three cells of a row and
 * blank leading columns would use them up.
 */
#include "graphical/vle_table.h"

#include "common/numbers.h"

#include <QTableWidget>

#include <algorithm>
#include <optional>

namespace graphical {

bool is_blank(const QString& text) {
    return text.trimmed().isEmpty();
}

TextTable get_table_raw_data(const QTableWidget& table) {
    TextTable rows;
    const int row_count = table.rowCount();
    const int column_count = table.columnCount();
    for (int r = 0; r < row_count; ++r) {
        QStringList row;
        for (int c = 0; c < column_count; ++c) {
            const QTableWidgetItem* item = table.item(r, c);
            row.append(item ? item->text() : QString());
        }
        rows.append(row);
    }
    return rows;
}

TextTable process_table_data(const TextTable& raw_data) {
    if (raw_data.isEmpty() || raw_data.first().isEmpty()) {
        return {};
    }
    const int columns = static_cast<int>(raw_data.first().size());
    // A row too short to reach column c counts as blank there, so rows of unequal length are not
    // read past their end.
    const auto column_blank = [&raw_data](int c) {
        for (const QStringList& row : raw_data) {
            if (c < row.size() && !is_blank(row[c])) {
                return false;
            }
        }
        return true;
    };
    int first_non_empty_col = -1;
    for (int c = 0; c < columns; ++c) {
        if (!column_blank(c)) {
            first_non_empty_col = c;
            break;
        }
    }
    if (first_non_empty_col < 0) {
        return {};
    }
    int last_non_empty_col = first_non_empty_col;
    // Stops at first_non_empty_col at the latest, which is known to hold text. For columns blank,
    // 0.1, blank, 0.5, blank the range is 1 to 3, and the blank column 2 inside it stays.
    for (int c = columns - 1; c >= first_non_empty_col; --c) {
        if (!column_blank(c)) {
            last_non_empty_col = c;
            break;
        }
    }
    TextTable cut;
    for (const QStringList& row : raw_data) {
        QStringList part;
        for (int c = first_non_empty_col; c <= last_non_empty_col; ++c) {
            part.append(c < row.size() ? row[c] : QString());
        }
        cut.append(part);
    }
    return cut;
}

namespace {

std::optional<double> number_of(const QString& text) {
    if (is_blank(text)) {
        return std::nullopt;
    }
    return qv::to_number(text);
}

// Needs at least two rows. The cells are compared as numbers, not as texts, and a cell without a
// number makes the answer false.
bool both_first_equal(const TextTable& t, double value) {
    if (t[0].isEmpty() || t[1].isEmpty()) {
        return false;
    }
    const auto a = number_of(t[0].first());
    const auto b = number_of(t[1].first());
    return a && b && *a == value && *b == value;
}

bool both_last_equal(const TextTable& t, double value) {
    if (t[0].isEmpty() || t[1].isEmpty()) {
        return false;
    }
    const auto a = number_of(t[0].last());
    const auto b = number_of(t[1].last());
    return a && b && *a == value && *b == value;
}

} // namespace

TextTable standard_process(TextTable t) {
    if (t.size() < 2) {
        return t;
    }
    // Both flags start true and a pair of equal neighbours clears both. If no row has two numbers
    // to compare, both stay true and the table is treated as rising.
    bool is_increasing = true;
    bool is_decreasing = true;
    for (const QStringList& row : t) {
        std::vector<double> valid_numbers;
        for (int c = 0; c < std::min<int>(3, static_cast<int>(row.size())); ++c) {
            if (const auto v = number_of(row[c])) {
                valid_numbers.push_back(*v);
            }
        }
        if (valid_numbers.size() < 2) {
            continue;
        }
        for (std::size_t i = 1; i < valid_numbers.size(); ++i) {
            if (valid_numbers[i] <= valid_numbers[i - 1]) {
                is_increasing = false;
            }
            if (valid_numbers[i] >= valid_numbers[i - 1]) {
                is_decreasing = false;
            }
        }
    }
    if (!is_increasing && !is_decreasing) {
        return t;
    }
    const double first = is_increasing ? 0.0 : 1.0;
    const double last = is_increasing ? 1.0 : 0.0;
    const QString first_text = is_increasing ? QStringLiteral("0") : QStringLiteral("1");
    const QString last_text = is_increasing ? QStringLiteral("1") : QStringLiteral("0");
    // Both rows must already start with the end value, or both get a new cell, which keeps the
    // columns paired: x 0.1, 0.4 over y 0.2, 0.6 becomes 0, 0.1, 0.4, 1 over 0, 0.2, 0.6, 1.
    if (!both_first_equal(t, first)) {
        t[0].prepend(first_text);
        t[1].prepend(first_text);
    }
    if (!both_last_equal(t, last)) {
        t[0].append(last_text);
        t[1].append(last_text);
    }
    return t;
}

PointList convert_to_equilibrium_format(const TextTable& t) {
    PointList points;
    if (t.size() < 2) {
        return points;
    }
    const int min_length = static_cast<int>(std::min(t[0].size(), t[1].size()));
    for (int c = 0; c < min_length; ++c) {
        const auto x = number_of(t[0][c]);
        const auto y = number_of(t[1][c]);
        if (x && y) {
            points.push_back({*x, *y});
        }
    }
    return points;
}

} // namespace graphical
