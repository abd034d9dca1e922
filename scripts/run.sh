#!/usr/bin/env bash
# Builds what the program needs (the program with its run folder and templates, the help
# window, the local update service) and starts it in its assembled run folder. The local
# update service is started first, on the port the build's update settings name, and stopped
# when the program ends. QUENVARD_UPDATE_PORT=N builds the program's update settings for the
# local service on port N (the build keeps that until another port is given), so the program
# and the service always meet on the same port.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
settings=()
if [[ -n "${QUENVARD_UPDATE_PORT:-}" ]]; then
    port="$QUENVARD_UPDATE_PORT"
    if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
        echo "run: QUENVARD_UPDATE_PORT needs a port number 1..65535, not '$port'" >&2
        exit 2
    fi
    port=$((10#$port))
    settings=(-DQUENVARD_UPDATE_CHECK_URL="http://127.0.0.1:$port/api/check-update"
        -DQUENVARD_WEBSITE_URL="http://127.0.0.1:$port/")
fi
QUENVARD_TARGETS="quenvard quenvard_help quenvard_update_service" \
    "$ROOT/scripts/build.sh" "$ROOT/build" "${settings[@]}"
RUN="$ROOT/build/run"
# Qt WebEngine's sandbox refuses to start as root (a container): the help window would stay blank.
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
SERVICE="$ROOT/build/tools/quenvard_update_service"
SERVICE_PID=""
if [[ -x "$SERVICE" ]]; then
    said="$(mktemp)"
    "$SERVICE" >"$said" &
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
