#pragma once

#include "common/board.h"

#include <QString>
#include <QStringList>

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

} // namespace plate_by_plate
