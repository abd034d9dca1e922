#include "graphical/vle_table.h"

#include "graphical/fig_cal_solution.h"

#include "common/board.h"
#include "common/numbers.h"

#include <QSet>
#include <QTableWidget>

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

bool has_duplicates_except(const QStringList& lst, const QString& exclude_element) {
    QSet<QString> seen;
    for (const QString& e : lst) {
        if (e == exclude_element) {
            continue;
        }
        if (seen.contains(e)) {
            return true;
        }
        seen.insert(e);
    }
    return false;
}

CheckOutcome check_inputs(const CheckInput& in) {
    CheckOutcome out;
    // A field is accepted only with a finite value: nothing non-finite reaches the stepping.
    const auto xd = qv::to_finite(in.xd);
    const auto xw = qv::to_finite(in.xw);
    const auto dk = qv::to_finite(in.distill_k);
    const auto db = qv::to_finite(in.distill_b);
    const auto sk = qv::to_finite(in.strip_k);
    const auto sb = qv::to_finite(in.strip_b);

    if (!xd) {
        out.fail(QStringLiteral("塔顶组成xd中含有非数字(或空)"));
    } else if (*xd == 1.0) {
        out.fail(QStringLiteral("塔顶组成xd不能等于1"));
    }
    if (xw && *xw == 0.0) {
        out.fail(QStringLiteral("塔顶组成xw不能等于O"));
    }
    if (!xw) {
        out.fail(QStringLiteral("塔底组成xw中含有非数字(或空)"));
    }
    if (!dk) {
        out.fail(QStringLiteral("精馏线斜率中含有非数字(或空)"));
    }
    if (!db) {
        out.fail(QStringLiteral("精馏线截距中含有非数字(或空)"));
    }
    if (!sk) {
        out.fail(QStringLiteral("提馏线斜率中含有非数字(或空)"));
    }
    if (!sb) {
        out.fail(QStringLiteral("提馏线截距中含有非数字(或空)"));
    }
    if (dk && sk && *dk == *sk) {
        out.fail(QStringLiteral("操作线斜率不能相等"));
    }

    const TextTable processed = process_table_data(in.table);
    if (processed.isEmpty()) {
        out.fail(QStringLiteral("VLE数据为空白，请填入"));
    }
    for (const QStringList& row : processed) {
        if (row.size() <= 2) {
            out.fail(QStringLiteral("VLE数据：数据点过少"));
        }
        for (const QString& cell : row) {
            if (!qv::is_number(cell)) {
                out.fail(
                    QStringLiteral("VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列"));
                continue;
            }
            const double v = *qv::to_number(cell);
            if (!(v >= 0.0 && v <= 1.0)) {
                out.fail(QStringLiteral("VLE中存在小于0或大于1的数据，注：0~1，不是百分比"));
            }
        }
        if (has_duplicates_except(row)) {
            out.fail(QStringLiteral("VLE数据：x或y数据行中含有重复值，请检查数据"));
        }
    }
    if (xd && xw && *xw >= *xd) {
        out.fail(QStringLiteral("轻组分xw不能大于等于xd"));
    }

    if (dk && db && sk && sb && out.passed()) {
        const double xe = qv::round_to((*db - *sb) / (*sk - *dk), 3);
        const double ye = qv::round_to(*dk * xe + *db, 3);
        out.equalibru_data = convert_to_equilibrium_format(standard_process(processed));
        const auto y_eq =
            FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(*out.equalibru_data, xe);
        if (!y_eq || !std::isfinite(xe) || !std::isfinite(ye)) {
            out.fail(QStringLiteral("操作线数据或VLE数据有误，请核验"));
        } else if (ye >= qv::round_to(*y_eq, 3)) {
            out.fail(QStringLiteral("操作线与相平衡线相交（R≤Rmin）"));
        }
    }
    return out;
}

QString check_report_body(const QStringList& failures) {
    qv::CheckReport report;
    for (const QString& message : failures) {
        report.fail(message);
    }
    QString text =
        QStringLiteral("\n") + qv::kInfo + QStringLiteral("数据检查完成，存在以下问题：\n");
    for (const QString& line : report.lines(QString())) {
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace graphical
