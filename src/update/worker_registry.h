#pragma once

class QThread;

namespace update {

// Hands a worker (made without a parent, not yet started) to the gate's keeping: it is
// deleted once its thread has finished, never before. Should the application object end
// while such a thread still runs (the user closed the checker window and then the program),
// its exchange is abandoned at once (its run returns without a report or a log record) and
// the application's end waits for the thread to finish, so the process never tears down
// what a running worker uses and never outlives its windows for long. UI thread only.
void keep_until_finished(QThread* worker);

} // namespace update
