#pragma once

#include "common/board.h"

#include <QString>
#include <QStringList>

// The plate-by-plate tab's input check, from the form's texts (no widget): the eight fields as
// numbers, the order of the three compositions and the operating lines' intersection below the
// equilibrium curve and within the column.
namespace plate_by_plate {

// The texts of the tab's eight input fields.
struct PlateInputs {
    QString xf;
    QString xd;
    QString xw;
    QString alpha;
    QString distill_k;
    QString distill_b;
    QString strip_k;
    QString strip_b;
};

// Tests the inputs against the tab's rules: the message of every failed rule, in rule order
// (none when every rule holds). A field passes only as a finite number.
qv::CheckReport check_inputs(const PlateInputs& in);

// The report of a failed check as the board shows it under the time stamp: its heading
// and the numbered failures, each on a line of its own.
QString check_report_text(const qv::CheckReport& report);

} // namespace plate_by_plate
