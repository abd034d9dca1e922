#pragma once

namespace update {

// The update gate's verdict: false ends start-up (website unreachable, forced update).
bool check_for_updates_simple();

} // namespace update
