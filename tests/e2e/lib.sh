# Helpers of the end-to-end suite: a private X server, the programs under test, keys, and checks.
# Sourced by e2e.sh; BIN (the built programs) and WORK (a scratch folder) are set by the caller.

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${VELMORA_LOG:-}" ] && [ -f "$VELMORA_LOG" ]; then
        echo "--- velmora's log (last lines)" >&2
        tail -n 20 "$VELMORA_LOG" >&2
    fi
    exit 1
}

step() { echo "-- $*"; }

# Starts Xvfb on a display number it picks itself and exports DISPLAY.
start_x() {
    local fifo="$WORK/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local number
    read -r -t 20 number <"$fifo" || fail "Xvfb did not start (see $WORK/xvfb.log)"
    export DISPLAY=":$number"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

stop_x() {
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    wait 2>/dev/null || true
}

# A fresh copy of the demo phone in $ROOT.
fresh_phone() {
    ROOT="$WORK/phone"
    rm -rf "$ROOT"
    cp -a "$DEMO" "$ROOT"
    mkdir -p "$ROOT/tmp"
    export VELMORA_ROOT="$ROOT"
}

cli() { "$BIN/velmora-cli" --quiet "$@"; }

# Polls a command until it succeeds; the window acts on its 200 ms tick, so nothing is instant.
wait_until() {
    local what=$1
    shift
    local tries=0
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || fail "timed out waiting for: $what"
        sleep 0.1
    done
}

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null; }
focused_is() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ]; }

# After an outside dialog closes, velmora asks for the keys back; typing before that would be lost.
wait_for_keys_back() { wait_until "velmora to take the keys back" focused_is Velmora; }

window_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null; }

# Starts the installed velmora on $ROOT; its log goes to $VELMORA_LOG. Its tools are not on PATH.
start_velmora() {
    VELMORA_LOG="$WORK/velmora.$1.log"
    (cd "$WORK" && exec "$INSTALLED/velmora") >"$VELMORA_LOG" 2>&1 &
    VELMORA_PID=$!
    wait_until "the main window" window_shown Velmora
    wait_until "the main window to take the keys" focused_is Velmora
    sleep 0.3
}

# Waits for velmora to end and checks its exit status.
expect_exit() {
    local want=$1 status=0
    local tries=0
    while kill -0 "$VELMORA_PID" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || fail "velmora did not exit"
        sleep 0.1
    done
    wait "$VELMORA_PID" || status=$?
    [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

# Types keys at the focused window, a little apart as a person would.
keys() {
    xdotool key --delay 120 "$@"
    sleep 0.3
}

type_text() {
    xdotool type --delay 80 "$1"
    sleep 0.2
}

log_has() { grep -q -- "$1" "$VELMORA_LOG"; }

shot() {
    mkdir -p "$SHOTS"
    "$BIN/screengrab" "$SHOTS/$1.png" 360 420 || fail "screenshot $1"
}

# The uuids of a folder's items, one per line.
item_ids() { cli ls "$1" | cut -f2; }

expect_items() {
    local folder=$1 want=$2 got
    got=$(item_ids "$folder" | paste -sd ' ')
    [ "$got" = "$want" ] || fail "items of $folder: got [$got], expected [$want]"
}
