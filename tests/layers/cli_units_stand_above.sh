#!/bin/bash
# velmora-cli's commands stand above the helpers they share, and nothing below calls back up: a
# command's unit (cli/commands/) includes neither the command table nor the run of a command line, and
# no shared helper includes a unit, the table or the run. Takes the source tree's top folder.
set -u
top=${1:?usage: cli_units_stand_above.sh SOURCE_DIR}
cli=$top/cli
status=0
# includes FILE HEADER...: says so and fails when FILE includes one of HEADERs.
includes() {
    local file=$1
    shift
    for header in "$@"; do
        if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*/)?$header\"" "$file" >/dev/null; then
            echo "${file#"$top"/} includes $header, which stands above it" >&2
            status=1
        fi
    done
}
for unit in "$cli"/commands/*.cpp; do
    includes "$unit" clicommands.h velmoracli.h
done
for helper in "$cli"/*.cpp "$cli"/*.h; do
    case $(basename "$helper") in
    main.cpp | velmoracli.cpp | velmoracli.h | clicommands.cpp | clicommands.h | cliarguments.cpp) ;;
    *) includes "$helper" commandunits.h clicommands.h velmoracli.h ;;
    esac
done
exit $status
