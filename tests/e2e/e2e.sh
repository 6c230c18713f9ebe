#!/usr/bin/env bash
# End-to-end: the real velmora, ticklist and typeline in a private X server, driven by the phone's keys
# only (F1 left soft key, F2 right soft key, Tab, Up/Down, Return, Escape, Space), on a scratch copy of
# the demo phone. After each step the menu tree is read back through velmora-cli.
# The programs run as installed (cmake --install into a scratch prefix), with nothing of them on PATH:
# velmora has to find its tools beside itself, as in the phone bundle, and its icons in the prefix's
# share/velmora/images.
# The X server is bare, as on the phone and in a kiosk session, or with --wm matchbox runs Debian's
# matchbox-window-manager, one made for small screens.
# Usage: e2e.sh [--wm matchbox] BUILD_DIR DEMO_DIR [SCREENSHOT_DIR]
set -euo pipefail

E2E_WM=""
if [ "${1:-}" = "--wm" ]; then
    E2E_WM=$2
    shift 2
fi
BUILD=$(cd "$1" && pwd)
BIN="$BUILD/bin"
DEMO=$(cd "$2" && pwd)
WORK=$(mktemp -d)
SHOTS=${3:-$WORK/shots}
# Nothing of the machine's own session reaches the programs: no user settings of Qt, no caches or
# runtime folder left by an earlier run, so a first run on a new machine goes as every later one.
export LC_ALL=C.UTF-8 HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime" XDG_CONFIG_HOME="$WORK/config" \
    XDG_CACHE_HOME="$WORK/cache" XDG_DATA_HOME="$WORK/data" VELMORA_TRACE="$WORK/trace"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
: >"$VELMORA_TRACE"
cleanup() {
    if [ -n "${VELMORA_PID:-}" ]; then kill "$VELMORA_PID" 2>/dev/null || true; fi
    stop_x
    rm -rf "$WORK"
    return 0
}
trap 'status=$?; cleanup; exit $status' EXIT

. "$(dirname "$0")/lib.sh"

ROOT_ID=2a58c0d6-05c6-45aa-8938-63059d41a4e9
MULTIMEDIA=1abfb7fa-93fa-4929-9fd6-37562954544f
GAMES=e5cbc939-f20a-46c9-b687-c102a012c535
TREE="ezx_user/download/appwrite/am/UserMenuTree"

cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null || fail "cmake --install"
INSTALLED="$WORK/prefix/bin"
for program in velmora ticklist typeline pingbox velmora-cli ../share/velmora/images/yes.png; do
    [ -e "$INSTALLED/$program" ] || fail "the install has no $program"
done

SYSTEM_TOOLS="$WORK/system-tools"
mkdir -p "$SYSTEM_TOOLS"
ln -s "$(command -v uuidgen)" "$SYSTEM_TOOLS/uuidgen" || fail "no uuidgen on this machine"

start_x
echo "e2e: display $DISPLAY, ${E2E_WM:-no window manager}"

# Opens the upper list, walks down to its entry $1 (1 is the first sub-folder) named $2, and picks it.
pick_folder() {
    local row=$1 name=$2 i
    press Return "velmora list gotoBox open"
    for ((i = 1; i < row; i++)); do
        press Down "velmora list gotoBox row $i "
    done
    press Down "velmora list gotoBox row $row \"$name\""
    press Return "velmora list gotoBox closed"
}

# Opens the options menu and walks down to the entry $1 (exact text).
options_entry() {
    local entries=("   Move" "   Add" "   Create Folder" "   Remove" "   Multiple Action") i=0
    press F1 'velmora menu "   Move"'
    while [ "${entries[$i]}" != "$1" ]; do
        i=$((i + 1))
        press Down "velmora menu \"${entries[$i]}\""
    done
}

step "exit at the top before any change gives status 0"
fresh_phone
start_velmora untouched
shot 1-start
tap F2
expect_exit 0

step "enter a folder and come back"
fresh_phone
start_velmora main
pick_folder 1 Multimedia
wait_until "entering Multimedia" log_has "Change folder to $MULTIMEDIA"
shot 2-in-folder
tap F2                                  # the right key reads "Back" below the top
wait_until "back at the root" log_count_is "Change folder to $ROOT_ID" 1
expect_items root "$(item_ids root | paste -sd ' ')"

step "move one item from a sub-folder to the root, confirmed"
before_root=$(item_ids root | paste -sd ' ')
fm_radio=$(item_ids "$MULTIMEDIA" | sed -n 2p)
rest_of_multimedia=$(item_ids "$MULTIMEDIA" | grep -v "$fm_radio" | paste -sd ' ')
pick_folder 1 Multimedia
wait_until "entering Multimedia again" log_count_is "Change folder to $MULTIMEDIA" 2
press Tab "velmora focus applistBox"
press Down 'velmora list applistBox current 1 "FM Radio"'
press F1 'velmora menu "   Move"'
shot 3-options-menu
press Return 'velmora label "Move to:"'
press F2 "to 'Main Menu'?\""          # walk back to the root; the next tick asks the question
wait_until "back at the root for the move" log_count_is "Change folder to $ROOT_ID" 2
shot 4-move-question
press F1 'velmora menu "   Yes"'
tap Return
wait_until "the move to be written" last_item_is root "$fm_radio"
expect_items root "$before_root $fm_radio"
expect_items "$MULTIMEDIA" "$rest_of_multimedia"

step "add an application from Card Apps"
first_card_app=$(cli apps card | head -n 1 | cut -f3)
last_card_app=$(cli apps card | tail -n 1)
card_apps=$(cli apps card | wc -l)
before_root=$(item_ids root | paste -sd ' ')
options_entry "   Add"
press Return 'velmora list gotoBox current 0 "System Apps"'
press shift+Tab "velmora focus gotoBox"
press Down 'velmora list gotoBox current 1 "Phone Apps"'
# The next tick lists the card's applications.
press Down 'velmora list gotoBox current 2 "Card Apps"' "velmora list applistBox current 0 \"$first_card_app\""
press Tab "velmora focus applistBox"
press End "velmora list applistBox current $((card_apps - 1)) \"$(cut -f3 <<<"$last_card_app")\"" \
    "velmora label \"Do you want to add '$(cut -f3 <<<"$last_card_app")' to 'Main Menu'?\""
shot 5-add-card-apps
press F1 'velmora menu "   Yes"'
tap Return
wait_until "the add to be written" last_item_is root "$(cut -f1 <<<"$last_card_app")"
expect_items root "$before_root $(cut -f1 <<<"$last_card_app")"

step "remove dropped with No leaves the file as it was"
cp "$ROOT/$TREE" "$WORK/tree-before-remove"
options_entry "   Remove"
press Return "velmora label \"Do you want to remove '"
press F1 'velmora menu "   Yes"'
press Down 'velmora menu "  No"'
press Return 'velmora label ""'
cmp -s "$WORK/tree-before-remove" "$ROOT/$TREE" || fail "a dropped remove changed the menu tree"

step "create a folder with a typed name, then enter it"
options_entry "   Create Folder"
tap Return                              # typeline asks for the name
wait_until "the name prompt" window_shown "Folder name:"
wait_for_keys "Folder name:"
type_line "Travel"
shot 6-folder-name
tap Return
wait_for_keys Velmora
wait_until "the new folder" has_folder root Travel
travel=$(cli folders root | grep '	Travel$' | cut -f1)
[ "$(item_ids root | tail -n 1)" = "$travel" ] || fail "the new folder is not the root's last item"
folders=$(cli folders root | wc -l)
press shift+Tab "velmora focus gotoBox"
press Return "velmora list gotoBox open"
press End "velmora list gotoBox row $folders \"Travel\""
press Return "velmora list gotoBox closed"
wait_until "entering Travel" log_has "Change folder to $travel"
expect_items "$travel" ""
tap F2
wait_until "back at the root from Travel" log_count_is "Change folder to $ROOT_ID" 3

step "multiple remove through ticklist"
games=($(item_ids "$GAMES"))
pick_folder 3 Games
wait_until "entering Games" log_has "Change folder to $GAMES"
options_entry "   Multiple Action"
press Return 'velmora menu "Move"'      # its submenu opens on its first entry
press Down 'velmora menu "Add"'
press Down 'velmora menu "Remove"'
tap Return                              # ticklist shows the folder's items
wait_until "the checklist" window_shown "Select"
wait_for_keys Select
press space 'ticklist checklist 0 checked'
press Down 'ticklist checklist row 1 '
press Down 'ticklist checklist row 2 '
press space 'ticklist checklist 2 checked'
shot 7-checklist
tap Return
wait_for_keys Velmora
wait_until "the multiple remove" items_are "$GAMES" "${games[1]} ${games[3]}"

step "multiple move through ticklist, to the root"
before_root=$(item_ids root | paste -sd ' ')
options_entry "   Multiple Action"
press Return 'velmora menu "Move"'
tap Return
wait_until "the checklist for the move" window_shown "Select"
wait_for_keys Select
press Down 'ticklist checklist row 1 '  # the second of the two left
press space 'ticklist checklist 1 checked'
press Return 'velmora label "Move to:"'
wait_until "the checklist to close" window_gone "Select"
wait_for_keys Velmora
press F2 "velmora label \"Do you want to move 1 items from 'Games' to 'Main Menu'?\""
wait_until "back at the root for the multiple move" log_count_is "Change folder to $ROOT_ID" 4
shot 8-multiple-move-question
press F1 'velmora menu "   Yes"'
tap Return
wait_until "the multiple move" last_item_is root "${games[3]}"
expect_items root "$before_root ${games[3]}"
expect_items "$GAMES" "${games[1]}"

step "exit at the top after changes gives status 1"
tap F2
expect_exit 1

echo "e2e: all steps passed (${E2E_WM:-no window manager})"
