#pragma once

#include <utility>

namespace qv {

// Runs its action when the scope ends, on every way out (return or exception):
// the handlers that lock a tab use it to unlock again.
template <typename F> class ScopeGuard {
public:
    explicit ScopeGuard(F f) : f_(std::move(f)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() {
        if (active_) {
            f_();
        }
    }
    void dismiss() { active_ = false; }

private:
    F f_;
    bool active_ = true;
};

template <typename F> ScopeGuard<F> on_scope_exit(F f) {
    return ScopeGuard<F>(std::move(f));
}

} // namespace qv
