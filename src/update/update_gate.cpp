#include "update_gate.h"

namespace update {

bool check_for_updates_simple() {
    return true;
}

} // namespace update
