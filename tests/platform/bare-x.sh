#!/usr/bin/env bash
# Runs a command in a private X server with no window manager, on a display number Xvfb picks
# itself (so parallel runs never meet), and gives back the command's exit status.
# Usage: bare-x.sh COMMAND [ARGUMENT...]
set -euo pipefail

work=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb=$!
if ! read -r -t 30 number <"$work/displayfd"; then
    cat "$work/xvfb.log" >&2
    echo "bare-x.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
