#pragma once

// The graphical tab's input check, from the form's texts (no widget): the six fields and the
// VLE table, every failed rule collected in order, and the report text for the board.

#include "graphical/vle_table.h"

#include "common/board.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace graphical {

// True when the elements other than exclude_element are not all distinct (texts compared
// as they are).
bool has_duplicates_except(const QStringList& lst, const QString& exclude_element = QString());

// What the input check reads from the form.
struct CheckInput {
    QString xd, xw, distill_k, distill_b, strip_k, strip_b;
    TextTable table; // as get_table_raw_data gives it
};

// The failed rules' messages in number order (none when every rule holds), and the
// standardised points, set whenever the check got as far as the pinch test.
struct CheckOutcome : qv::CheckReport {
    std::optional<PointList> equalibru_data;
};

// Every rule of the graphical tab's input check, all failures collected in order.
CheckOutcome check_inputs(const CheckInput& in);

// The board text of a failed check before its closing status line:
// "\nℹ️数据检查完成，存在以下问题：\n" and one "    ❌n.message\n" line per
// failure.
QString check_report_body(const QStringList& failures);

} // namespace graphical
