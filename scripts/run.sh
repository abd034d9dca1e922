#!/usr/bin/env bash
# Builds Quenvard and starts it in its assembled run folder. When the build has the local
# update service, it is started first (on the port the build's update settings name, or on
# QUENVARD_UPDATE_PORT) and stopped when the program ends.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" "$ROOT/build"
RUN="$ROOT/build/run"
# Qt WebEngine's sandbox refuses to start as root (a container): the help window would stay blank.
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
SERVICE="$ROOT/build/tools/quenvard_update_service"
SERVICE_PID=""
if [[ -x "$SERVICE" ]]; then
    args=()
    if [[ -n "${QUENVARD_UPDATE_PORT:-}" ]]; then
        args=(--port "$QUENVARD_UPDATE_PORT")
    fi
    said="$(mktemp)"
    "$SERVICE" "${args[@]}" >"$said" &
    SERVICE_PID=$!
    trap 'kill "$SERVICE_PID" 2>/dev/null || true; rm -f "$said"' EXIT
    # Wait until it listens (at most 5 s); the update gate needs it from its first step.
    for _ in $(seq 50); do
        if grep -q listening "$said" 2>/dev/null || ! kill -0 "$SERVICE_PID" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    if ! kill -0 "$SERVICE_PID" 2>/dev/null; then
        echo "run: the local update service did not start (is its port in use?)" >&2
        SERVICE_PID=""
    fi
fi
cd "$RUN"
if [[ -n "$SERVICE_PID" ]]; then
    ./quenvard
else
    exec ./quenvard
fi
