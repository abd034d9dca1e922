#pragma once

class QThread;

namespace update {

// Hands a worker (made without a parent, not yet started) to the gate's keeping: it is
// deleted once its thread has finished, never before. Should the application object end
// while such a thread still runs, its end waits for that thread (bounded by the worker's own
// time-outs) so the process never tears down what a running worker uses. UI thread only.
void keep_until_finished(QThread* worker);

} // namespace update
