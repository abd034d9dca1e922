#!/usr/bin/env bash
# Builds Quenvard and starts it in its assembled run folder.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" "$ROOT/build"
RUN="$ROOT/build/run"
SERVICE_PID=""
if [[ -x "$ROOT/build/tools/quenvard_update_service" ]]; then
    "$ROOT/build/tools/quenvard_update_service" --port "${QUENVARD_UPDATE_PORT:-8765}" &
    SERVICE_PID=$!
    trap 'kill "$SERVICE_PID" 2>/dev/null || true' EXIT
    sleep 0.3
fi
cd "$RUN"
if [[ -n "$SERVICE_PID" ]]; then
    ./quenvard
else
    exec ./quenvard
fi
