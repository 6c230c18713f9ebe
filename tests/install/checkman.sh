#!/usr/bin/env bash
# Renders a manual page the way man shows it and the way lintian checks it, with groff's warnings
# on; any warning fails, and so does a page that shows no NAME line for its program.
# Usage: checkman.sh PAGE.1
set -uo pipefail
page=$1
name=$(basename "$page" .1)
export LC_ALL=C.UTF-8 MANWIDTH=80 MANROFFSEQ=''

warnings=$(
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null
    groff -t -ww -b -z -Tutf8 -man "$page" 2>&1
)
if [ -n "$warnings" ]; then
    echo "FAIL $page renders with warnings:"
    echo "$warnings"
    exit 1
fi
if ! man -l "$page" 2>/dev/null | grep -q "^ *$name - "; then
    echo "FAIL $page shows no NAME line for $name"
    exit 1
fi
echo "ok   $page"
