/*
 * Joins and deletes worker threads one by one, in list order.
 */
#include "common/tab_state.h"

namespace qv {

void finish_workers(std::initializer_list<QThread*> workers) {
    for (QThread* t : workers) {
        if (t) {
            t->wait();
            delete t;
        }
    }
}

} // namespace qv
