#!/usr/bin/env bash
# Runs velmora-cli's bash completion function on typed lines, as bash would on Tab, and checks
# what it offers. The phone is a copy of the demo phone in a folder whose name has a blank.
# Usage: completion_test.sh VELMORA_CLI DEMO_DIR COMPLETION_SCRIPT MANUAL_PAGE_SOURCE
set -uo pipefail

CLI=$1
DEMO=$2
SCRIPT=$3
PAGE=$4
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PHONE="$WORK/my phone"
cp -a "$DEMO" "$PHONE"
unset VELMORA_ROOT

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck source=/dev/null
source "$SCRIPT" || exit 1

# COMP_WORDS as bash makes them of a line: blanks outside quotes part words, and "=" is a word
# of its own (it is in COMP_WORDBREAKS); the quotes stay in the words.
split_line() {
    local line=$1 word="" quote="" c i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $quote ]]; then
            word+=$c
            [[ $c == "$quote" ]] && quote=""
        elif [[ $c == \\ ]]; then
            word+=$c${line:i+1:1}
            ((i++))
        elif [[ $c == [\'\"] ]]; then
            word+=$c
            quote=$c
        elif [[ $c == ' ' ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=""
        elif [[ $c == = ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            COMP_WORDS+=("=")
            word=""
        else
            word+=$c
        fi
    done
    COMP_WORDS+=("$word") # the word under the cursor, empty after a blank
}

# What Tab at the end of line offers, one entry a line.
offers() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    split_line "$1"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _velmora_cli "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort
}

failed=0
# The commands the program's usage lists, the completion offers and the manual page describes are
# one list; a new command missing from one of them fails here.
usage_commands=$("$CLI" --help | awk '/^  [a-z]/ { print $1 }' | sort | tr '\n' ' ')
page_commands=$(sed -n '/^# COMMANDS/,/^# /p' "$PAGE" | sed -n 's/^\*\([a-z]*\)\*.*/\1/p' | grep -vx help |
    sort -u | tr '\n' ' ')
# shellcheck disable=SC2154 # the completion script defines it
completion_commands=$(printf '%s\n' "${!_velmora_cli_arguments[@]}" | sort | tr '\n' ' ')
if [[ $usage_commands != "$page_commands" ]] || [[ $usage_commands != "$completion_commands" ]]; then
    printf 'FAIL the commands differ\n  usage: %s\n  page: %s\n  completion: %s\n' "$usage_commands" \
        "$page_commands" "$completion_commands"
    failed=$((failed + 1))
fi

check() {
    local name=$1 expected=$2 line=$3 got
    got=$(offers "$line")
    if [[ $got != "$expected" ]]; then
        printf 'FAIL %s\n  line: %s\n  expected:\n%s\n  got:\n%s\n' "$name" "$line" \
            "$(sed 's/^/    /' <<<"$expected")" "$(sed 's/^/    /' <<<"$got")"
        failed=$((failed + 1))
    else
        printf 'ok   %s\n' "$name"
    fi
}

lines() { printf '%s\n' "$@" | sort; }

FOLDERS=$(lines "root  Main Menu" \
    "1abfb7fa-93fa-4929-9fd6-37562954544f  Multimedia" \
    "723c2b15-29a7-4a43-8c7d-4635f204f1f9  Tools" \
    "e5cbc939-f20a-46c9-b687-c102a012c535  Games" \
    "98a40dcb-0ed7-4dc0-be13-edb81431646e  Música" \
    "f545554b-a990-405d-be9d-20ed7c000745  Extras" \
    "3a42c015-bb2a-4f1a-a620-2e3df85c24fa  Archive" \
    "8c68e332-e3b6-4c8b-a6ff-91956a00280b  Old Games" \
    "e13bec3f-0271-43c5-8692-59acb3c8f9d2  Downloads" \
    "cb839c8f-72c3-42ac-bf17-b01080cb5705  All" \
    "0f40cd51-5730-45cd-9734-c8aaab3af208  中文" \
    "Main\\ Menu  root" \
    "Multimedia  1abfb7fa-93fa-4929-9fd6-37562954544f" \
    "Tools  723c2b15-29a7-4a43-8c7d-4635f204f1f9" \
    "Games  e5cbc939-f20a-46c9-b687-c102a012c535" \
    "Música  98a40dcb-0ed7-4dc0-be13-edb81431646e" \
    "Extras  f545554b-a990-405d-be9d-20ed7c000745" \
    "Archive  3a42c015-bb2a-4f1a-a620-2e3df85c24fa" \
    "Old\\ Games  8c68e332-e3b6-4c8b-a6ff-91956a00280b" \
    "Downloads  e13bec3f-0271-43c5-8692-59acb3c8f9d2" \
    "All  cb839c8f-72c3-42ac-bf17-b01080cb5705" \
    "中文  0f40cd51-5730-45cd-9734-c8aaab3af208") # named in GBK, offered as text; names escaped
TOOLS_ITEMS=$(lines "0  Calendar" "1  Alarm" "2  Calculator" "3  File Manager" "4  Notes" \
    "5  World Clock" "6  Extras" "7  Alarm")
TOOLS=723c2b15-29a7-4a43-8c7d-4635f204f1f9
Q="'$PHONE'"                     # the phone's folder quoted as one would type it
E=${PHONE// /\\ }                # the same with its blank escaped

COMMANDS=$(lines folders ls apps tree add rm mv mkdir check repair history undo show backup restore paths export import edit help)
check "commands" "$COMMANDS" "$CLI "
check "commands after options" "$COMMANDS" "$CLI --quiet --root $Q "
check "options" "$(lines --root --quiet --verbose --json --raw --help --version)" "$CLI --"
check "help's command" "mkdir" "$CLI help mk"
check "options after the command" "$(lines --dry-run --expect)" "$CLI rm root --"
check "global options after the command" "$FOLDERS" "$CLI ls --json --root $Q "
check "the positions after a flag" "$TOOLS_ITEMS" "$CLI --root $Q rm --dry-run $TOOLS "
check "after --, an argument" "$FOLDERS" "$CLI --root $Q ls -- "
check "a command by its start" "mkdir" "$CLI mk"
check "catalogues of apps" "$(lines sys phone card user)" "$CLI apps "
check "a catalogue by its start" "card" "$CLI apps c"
check "nothing after apps' catalogue" "" "$CLI apps sys "
check "folders of the phone given by --root" "$FOLDERS" "$CLI --root $Q ls "
check "--root=DIR with its blank escaped" "$FOLDERS" "$CLI --root=$E folders "
check "one folder left: its uuid alone" "1abfb7fa-93fa-4929-9fd6-37562954544f" "$CLI --root $Q ls 1a"
check "root by its start" "root" "$CLI --root $Q add r"
check "a folder by its name" "Multimedia" "$CLI --root $Q ls Mul"
check "a name with a blank, escaped" 'Old\ Games' "$CLI --root $Q ls Ol"
check "a name typed with its blank escaped" 'Old\ Games' "$CLI --root $Q mv root 0 --to Old\\ G"
check "a name typed in quotes" 'Old\ Games' "$CLI --root $Q ls 'Old G"
check "a name kept in GBK, as text" "中文" "$CLI --root $Q ls 中"
check "the root by its name" 'Main\ Menu' "$CLI --root $Q folders Mai"
check "the positions of a folder given by its name" "$TOOLS_ITEMS" "$CLI --root $Q rm Tools "
check "the positions of a name with a blank" "0" "$CLI --root $Q rm Old\\ Games "
check "identifiers for add" "07fbd5c6-3c25-4f8d-8617-55d60e98f317" "$CLI --root $Q add root 07f"
check "more identifiers for add" "07fbd5c6-3c25-4f8d-8617-55d60e98f317" "$CLI --root $Q add root 1abfb7fa-93fa-4929-9fd6-37562954544f 07f"
check "positions for rm" "$TOOLS_ITEMS" "$CLI --root $Q rm $TOOLS "
check "more positions for rm" "$TOOLS_ITEMS" "$CLI --root $Q rm $TOOLS 1 "
check "positions or --to for mv" "$(lines "--to  the folder to move them to" "$TOOLS_ITEMS")" \
    "$CLI --root $Q mv $TOOLS 7 "
check "the destination of mv" "$FOLDERS" "$CLI --root $Q mv $TOOLS 7 --to "
check "--at after mv's destination" "--at" "$CLI --root $Q mv $TOOLS 7 --to root "
check "the positions of mv's destination" "$TOOLS_ITEMS" "$CLI --root $Q mv root 0 --to $TOOLS --at "
check "nothing after mv's place" "" "$CLI --root $Q mv root 0 --to $TOOLS --at 1 "
check "the options of import" "$(lines --dry-run --force)" "$CLI --root $Q import --"
check "a file for import" "$WORK/my phone" "$CLI --root $Q import --dry-run $WORK/my"
check "nothing after import's file" "" "$CLI --root $Q import $WORK/outline "
check "the option of edit" "--force" "$CLI --root $Q edit --"
check "nothing else for edit" "" "$CLI --root $Q edit "
check "a file for export" "$WORK/my phone" "$CLI --root $Q export $WORK/my"
check "the folder of mkdir, then no name" "" "$CLI --root $Q mkdir root "
check "nothing for tree" "" "$CLI --root $Q tree "
check "nothing for paths" "" "$CLI --root $Q paths "
check "the options of repair" "$(lines --dry-run --force --into --json)" "$CLI --root $Q repair "
check "the folder of repair --into" "$FOLDERS" "$CLI --root $Q repair --dry-run --into "
"$CLI" --root "$PHONE" --quiet add root 07fbd5c6-3c25-4f8d-8617-55d60e98f317 || failed=$((failed + 1))
check "the one version undo can bring back" "1" "$CLI --root $Q undo "
check "undo's option" "--force" "$CLI --root $Q undo --f"
check "the version after --force" "1" "$CLI --root $Q undo --force "
check "nothing after the version" "" "$CLI --root $Q undo --force 1 "
check "the version show tells of" "1" "$CLI --root $Q show "
check "nothing after show's version" "" "$CLI --root $Q show 1 "
check "a file for backup" "$WORK/my phone" "$CLI --root $Q backup $WORK/my"
check "nothing for an unknown command" "" "$CLI --root $Q frob "
check "a folder for --root" "$WORK/my phone" "$CLI --root $WORK/my"
check "no phone there: only the root" "$(lines "root  Main Menu" "Main\\ Menu  root")" "$CLI --root /nonexistent ls "

export VELMORA_ROOT=$PHONE
check "folders of the phone VELMORA_ROOT names" "$FOLDERS" "$CLI folders "
VELMORA_ROOT=/nonexistent
check "--root wins over VELMORA_ROOT" "$FOLDERS" "$CLI --root=$Q ls "
unset VELMORA_ROOT

# The line is the user's own, not yet run: completing it runs nothing that stands in it.
# Each of these roots is a copy of the phone, so its folders are offered when it is taken as the
# folder it names.
CLI=$(realpath "$CLI")
cd "$WORK" || exit 1
cp -a "$PHONE" "\$(touch ran1)"
cp -a "$PHONE" "\`touch ran2\`"
check "a command substitution in --root is a folder name" "$FOLDERS" "$CLI --root \"\$(touch ran1)\" ls "
check "backquotes in --root are a folder name" "$FOLDERS" "$CLI --root '\`touch ran2\`' ls "
for marker in ran1 ran2; do
    if [[ -e $WORK/$marker ]]; then
        echo "FAIL completing ran a command from the line ($marker)"
        failed=$((failed + 1))
    fi
done

# A name two folders bear names neither: it is not offered, their uuids are.
"$CLI" --root "$PHONE" mkdir root Games >/dev/null || failed=$((failed + 1))
check "a name two folders bear is not offered" "" "$CLI --root $Q ls Gam"

# bash-completion finds the script by the command's name when it is installed.
if [[ $(basename "$SCRIPT") != velmora-cli ]]; then
    echo "FAIL the script must be named after the command, for bash-completion to load it"
    failed=$((failed + 1))
fi

echo "$failed failed"
((failed == 0))
