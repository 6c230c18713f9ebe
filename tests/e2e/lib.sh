# Helpers of the end-to-end suite: a private X server (bare, or with a window manager), the
# programs under test, keys, and waits. Sourced by e2e.sh; BIN (the built programs) and WORK (a
# scratch folder) are set by the caller.
#
# No step passes by waiting a fixed time. After every key the suite waits for the state that key
# leads to: a window with the keyboard (asked of X), a highlighted menu entry, a list's row or the
# widget with the focus (from the programs' trace, see platform/statetrace.h), a line of velmora's
# log, or the menu tree as velmora-cli reads it. A wait that runs out says what it waited for and
# what it saw instead.

# The longest any one state may take to come; generous, as the sanitizer build on a busy machine is
# slow. Only a fault should ever reach it.
E2E_TIMEOUT=${E2E_TIMEOUT:-90}

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${VELMORA_LOG:-}" ] && [ -f "$VELMORA_LOG" ]; then
        echo "--- velmora's log (last lines)" >&2
        tail -n 15 "$VELMORA_LOG" >&2
    fi
    if [ -n "${VELMORA_TRACE:-}" ] && [ -f "$VELMORA_TRACE" ]; then
        echo "--- the programs' trace (last lines)" >&2
        tail -n 15 "$VELMORA_TRACE" >&2
    fi
    exit 1
}

step() { echo "-- $*"; }

# Polls a check until it succeeds. The check prints what it sees; on a timeout that is what the
# failure reports as seen instead. The limit counts polls (each sleeps a twentieth of a second after
# its check), not the wall clock's seconds: it lasts at least E2E_TIMEOUT seconds, and a clock set
# forward meanwhile cannot end a wait early.
wait_until() {
    local what=$1 seen="" polls=0
    shift
    until seen=$("$@" 2>&1); do
        polls=$((polls + 1))
        if [ "$polls" -ge $((E2E_TIMEOUT * 20)) ]; then
            fail "timed out after ${E2E_TIMEOUT} s waiting for: $what; saw instead: ${seen:-nothing}"
        fi
        sleep 0.05
    done
}

# Starts Xvfb on a display number it picks itself and exports DISPLAY; with E2E_WM=matchbox, also
# the window manager, and waits until it manages the screen.
start_x() {
    local fifo="$WORK/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp -noreset 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local number
    read -r -t "$E2E_TIMEOUT" number <"$fifo" || fail "Xvfb did not start (see $WORK/xvfb.log)"
    export DISPLAY=":$number"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    ROOT_WINDOW=$(xdotool search --maxdepth 0 --name "" 2>/dev/null | head -n 1)
    case "${E2E_WM:-}" in
    "") ;;
    matchbox)
        matchbox-window-manager -use_titlebar no -use_cursor no >"$WORK/wm.log" 2>&1 &
        WM_PID=$!
        wait_until "the window manager to manage the screen" wm_running
        ;;
    *) fail "unknown window manager: $E2E_WM" ;;
    esac
}

# matchbox publishes the number of desktops once it has taken the screen.
wm_running() {
    kill -0 "$WM_PID" 2>/dev/null || { echo "the window manager exited (see $WORK/wm.log)"; return 1; }
    xdotool get_num_desktops >/dev/null 2>&1 || { echo "no window manager on the screen yet"; return 1; }
}

stop_x() {
    if [ -n "${WM_PID:-}" ]; then kill "$WM_PID" 2>/dev/null || true; fi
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

# --- the keyboard

# The name of the window that has the keys, or what has them instead of a window.
focused_name() {
    local id name
    id=$(xdotool getwindowfocus -f 2>/dev/null | tail -n 1) || id=0
    case "$id" in
    "" | 0) echo "nobody (no focus)" ;;
    1 | "$ROOT_WINDOW") echo "the root window (keys go to whatever is under the pointer)" ;;
    *)
        name=$(xdotool getwindowname "$id" 2>/dev/null) || name=""
        if [ -n "$name" ]; then echo "\"$name\""; else echo "window $id, which has no name"; fi
        ;;
    esac
}

# Succeeds when the window named $1 has the keys; prints who has them.
focus_is() {
    local who
    who=$(focused_name)
    echo "the keys with $who"
    [ "$who" = "\"$1\"" ]
}

wait_for_keys() { wait_until "\"$1\" to have the keys" focus_is "$1"; }

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null || { echo "no window \"$1\" shown"; return 1; }; }
window_gone() {
    if xdotool search --onlyvisible --name "^$1\$" >/dev/null; then
        echo "the window \"$1\" still shown"
        return 1
    fi
}

# --- the trace

trace_length() { wc -l <"$VELMORA_TRACE"; }

# Succeeds when a line of the trace after line $1 holds the text $2; prints the last lines since.
traced_since() {
    local mark=$1 want=$2
    if awk -v mark="$mark" -v want="$want" 'NR > mark && index($0, want) {found = 1} END {exit !found}' \
        "$VELMORA_TRACE"; then
        return 0
    fi
    echo "the trace since: [$(tail -n "+$((mark + 1))" "$VELMORA_TRACE" | tail -n 4 | paste -sd '|')]; $(focus_is "")"
    return 1
}

# Types one key at the window with the keys, then waits for the trace to show each state it leads
# to, e.g. press Down 'velmora menu "   Add"'.
press() {
    local key=$1 mark state
    shift
    mark=$(trace_length)
    xdotool key "$key"
    for state in "$@"; do
        wait_until "$state (after the key $key)" traced_since "$mark" "$state"
    done
}

# Types one key whose effect is checked by a wait of its own (a log line, the file, a window).
tap() { xdotool key "$1"; }

# Types text into the window with the keys and waits for typeline's line to hold it.
type_line() {
    local mark
    mark=$(trace_length)
    xdotool type "$1"
    wait_until "typeline's line to read \"$1\"" traced_since "$mark" "typeline line \"$1\""
}

# --- velmora

log_has() {
    grep -q -- "$1" "$VELMORA_LOG" && return 0
    echo "velmora's last log line: $(tail -n 1 "$VELMORA_LOG")"
    return 1
}

# Succeeds when velmora's log holds the line $1 at least $2 times.
log_count_is() {
    local got
    got=$(grep -c -- "$1" "$VELMORA_LOG" || true)
    echo "$got times \"$1\" in velmora's log"
    [ "$got" -ge "$2" ]
}

# Starts the installed velmora on $ROOT; its log goes to $VELMORA_LOG. Its search path holds
# uuidgen and nothing else: its tools must come from beside itself, never from a velmora installed
# on the machine (which would come first, as velmora puts its own folder last).
start_velmora() {
    VELMORA_LOG="$WORK/velmora.$1.log"
    local mark
    mark=$(trace_length)
    (cd "$WORK" && PATH="$SYSTEM_TOOLS" exec "$INSTALLED/velmora") >"$VELMORA_LOG" 2>&1 &
    VELMORA_PID=$!
    wait_until "the main window" window_shown Velmora
    wait_for_keys Velmora
    wait_until "the upper list to have the focus" traced_since "$mark" "velmora focus gotoBox"
}

# Waits for velmora to end and checks its exit status.
expect_exit() {
    local want=$1 status=0
    wait_until "velmora to exit" velmora_ended
    wait "$VELMORA_PID" || status=$?
    [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

velmora_ended() { ! kill -0 "$VELMORA_PID" 2>/dev/null || { echo "velmora still running"; return 1; }; }

shot() {
    mkdir -p "$SHOTS"
    "$BIN/screengrab" "$SHOTS/$1.png" 360 420 || fail "screenshot $1"
}

# --- the menu tree

# The uuids of a folder's items, one per line.
item_ids() { cli ls "$1" | cut -f2; }

# Succeeds when folder $1's items are the uuids $2 (blank-separated); prints them.
items_are() {
    local got
    got=$(item_ids "$1" | paste -sd ' ')
    echo "items of $1: [$got]"
    [ "$got" = "$2" ]
}

expect_items() {
    local folder=$1 want=$2 got
    got=$(item_ids "$folder" | paste -sd ' ')
    [ "$got" = "$want" ] || fail "items of $folder: got [$got], expected [$want]"
}

# Succeeds when folder $1 has a sub-folder named $2; prints the sub-folders.
has_folder() {
    local got
    got=$(cli folders "$1" | cut -f2)
    echo "the sub-folders of $1: [$(paste -sd '|' <<<"$got")]"
    grep -qxF -- "$2" <<<"$got"
}

last_item_is() {
    local got
    got=$(item_ids "$1" | tail -n 1)
    echo "the last item of $1: $got"
    [ "$got" = "$2" ]
}
