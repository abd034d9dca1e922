#!/usr/bin/env bash
# Checks the code's format, builds Quenvard and runs the whole test suite: once in a normal
# build with warnings as errors, once in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
# The code keeps the project's format (.clang-format at the root).
(cd "$ROOT" && find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror)
export QT_QPA_PLATFORM=offscreen
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
JOBS="$(nproc)"

"$ROOT/scripts/build.sh" "$ROOT/build" -DQUENVARD_WERROR=ON
(cd "$ROOT/build" && ctest --output-on-failure --parallel "$JOBS" --timeout 300)

if [[ "${QUENVARD_SKIP_SANITIZE:-0}" != 1 ]]; then
    BUILD_TYPE=Debug "$ROOT/scripts/build.sh" "$ROOT/build-asan" -DQUENVARD_WERROR=ON -DQUENVARD_SANITIZE=ON
    # Chromium inside Qt WebEngine frees with a mismatched operator delete in its own code.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    (cd "$ROOT/build-asan" && ctest --output-on-failure --parallel "$JOBS" --timeout 600)
fi
