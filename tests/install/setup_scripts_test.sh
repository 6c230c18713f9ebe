#!/usr/bin/env bash
# The set-up scripts on a machine of stand-ins: dpkg-query, apt-get and cmake on PATH record what
# they are asked, so nothing is installed or built. run-demo with no display must stop before any
# of it; two install-deps side by side must take turns, the second installing nothing.
# Usage: setup_scripts_test.sh SOURCE_DIR
set -uo pipefail

SOURCE=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SHIMS="$WORK/bin"
CALLS="$WORK/calls"
mkdir -p "$SHIMS"
: >"$CALLS"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# One package is missing until the stand-in apt-get has installed it; that install waits for a
# line on $WORK/go, so a test holds it in the middle of the install for as long as it needs.
cat >"$SHIMS/dpkg-query" <<EOF
#!/usr/bin/env bash
if [ "\${*: -1}" = faketime ] && [ ! -e "$WORK/installed" ]; then
    printf 'unknown ok not-installed'
else
    printf 'install ok installed'
fi
EOF
cat >"$SHIMS/apt-get" <<EOF
#!/usr/bin/env bash
echo "apt-get \$*" >>"$CALLS"
case " \$* " in *" install "*) read -r _ <"$WORK/go"; touch "$WORK/installed" ;; esac
EOF
cat >"$SHIMS/cmake" <<EOF
#!/usr/bin/env bash
echo "cmake \$*" >>"$CALLS"
EOF
chmod +x "$SHIMS"/*
mkfifo "$WORK/go"

# Polls until file $1 holds the text $2; gives up after 2000 polls, naming what it waited for.
wait_for() {
    local polls=0
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        polls=$((polls + 1))
        [ $polls -lt 2000 ] || { fail "never saw \"$2\" in $1"; return 1; }
        sleep 0.05
    done
}

echo "-- run-demo without a display stops before installing or building"
touch "$WORK/installed"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$SHIMS:$PATH" \
    "$SOURCE/scripts/run-demo" >"$WORK/demo.out" 2>&1 </dev/null || status=$?
[ $status -eq 2 ] || fail "run-demo exited $status, expected 2"
grep -q "xvfb-run -a scripts/run-demo" "$WORK/demo.out" || fail "run-demo did not say how to run it: $(cat "$WORK/demo.out")"
[ ! -s "$CALLS" ] || fail "run-demo went on before saying there is no display: $(paste -sd '|' "$CALLS")"

echo "-- two install-deps side by side: the second waits, then finds nothing to install"
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the lock is the machine's own, which only root takes without asking sudo"
else
    : >"$CALLS"
    rm "$WORK/installed"
    PATH="$SHIMS:$PATH" "$SOURCE/scripts/install-deps" >"$WORK/first.out" 2>&1 </dev/null &
    first=$!
    wait_for "$CALLS" "install"
    PATH="$SHIMS:$PATH" "$SOURCE/scripts/install-deps" >"$WORK/second.out" 2>&1 </dev/null &
    second=$!
    wait_for "$WORK/second.out" "Waiting for another install"
    echo go >"$WORK/go"
    wait $first || fail "the first install-deps failed: $(cat "$WORK/first.out")"
    wait $second || fail "the second install-deps failed: $(cat "$WORK/second.out")"
    installs=$(grep -c " install " "$CALLS")
    [ "$installs" -eq 1 ] || fail "$installs installs, expected one: $(paste -sd '|' "$CALLS")"
    grep -q "DPkg::Lock::Timeout=" "$CALLS" || fail "apt-get is not told to wait for another package manager"
fi

[ $failures -eq 0 ] || exit 1
echo "all passed"
