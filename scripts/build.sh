#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh BUILD_DIR [extra cmake arguments]
# QUENVARD_JOBS caps the parallel compile jobs (all processors unless given); QUENVARD_TARGETS
# names the targets to build, separated by blanks (every target unless given).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$1"
shift
CACHE="${QUENVARD_CACHE:-$HOME/.cache/quenvard}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DQUENVARD_FONT_DIR="$CACHE/fonts" "$@" >/dev/null
targets=()
for t in ${QUENVARD_TARGETS:-}; do
    targets+=(--target "$t")
done
cmake --build "$BUILD" --parallel "${QUENVARD_JOBS:-$(nproc)}" "${targets[@]}"
