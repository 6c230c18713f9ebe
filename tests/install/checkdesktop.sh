#!/usr/bin/env bash
# desktop-file-validate on a desktop entry: accepted means no error, no warning and no hint.
# Usage: checkdesktop.sh FILE.desktop
set -uo pipefail
out=$(desktop-file-validate "$1" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    echo "FAIL $1:"
    echo "$out"
    exit 1
fi
echo "ok   $1"
