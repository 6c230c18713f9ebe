#!/bin/bash
# The programs (velmora-cli, the window, the tools) reach the store through the headers at its top
# alone: a file of theirs that includes a header from one of the store's rooms fails this, naming the
# file, the line and the header. Takes the source tree's top folder.
set -u
top=${1:?usage: programs_use_api.sh SOURCE_DIR}
rooms='durable|format|check|history|outline'
status=0
for program in cli window tools; do
    if [ ! -d "$top/$program" ]; then
        echo "no folder $top/$program" >&2
        status=1
        continue
    fi
    # Quoted or angled, with the store's own folder in front or not: "format/x.h", <store/check/y.h>.
    found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]([^\">]*/)?($rooms)/[^\">]*[\">]" \
        --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' "$top/$program")
    if [ -n "$found" ]; then
        echo "$program includes headers from inside the store's rooms; use the store's API headers:" >&2
        echo "$found" | sed "s|^$top/||" >&2
        status=1
    fi
done
exit $status
