#!/usr/bin/env bash
# End-to-end: the real velmora, ticklist and typeline in a private X server, driven by the phone's keys
# only (F1 left soft key, F2 right soft key, Tab, Up/Down, Return, Escape, Space), on a scratch copy of
# the demo phone. After each step the menu tree is read back through velmora-cli.
# The programs run as installed (cmake --install into a scratch prefix), with nothing of them on PATH:
# velmora has to find its tools beside itself, as in the phone bundle, and its icons in the prefix's
# share/velmora/images.
# Usage: e2e.sh BUILD_DIR DEMO_DIR [SCREENSHOT_DIR]
set -euo pipefail

BUILD=$(cd "$1" && pwd)
BIN="$BUILD/bin"
DEMO=$(cd "$2" && pwd)
WORK=$(mktemp -d)
SHOTS=${3:-$WORK/shots}
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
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

start_x

step "exit at the top before any change gives status 0"
fresh_phone
start_velmora untouched
shot 1-start
keys F2
expect_exit 0

step "enter a folder and come back"
fresh_phone
start_velmora main
keys Return Down Return                 # open the upper list, pick its first sub-folder
wait_until "entering Multimedia" log_has "Change folder to $MULTIMEDIA"
shot 2-in-folder
keys F2                                 # the right key reads "Back" below the top
wait_until "back at the root" log_has "Change folder to $ROOT_ID"
expect_items root "$(item_ids root | paste -sd ' ')"

step "move one item from a sub-folder to the root, confirmed"
before_root=$(item_ids root | paste -sd ' ')
fm_radio=$(item_ids "$MULTIMEDIA" | sed -n 2p)
rest_of_multimedia=$(item_ids "$MULTIMEDIA" | grep -v "$fm_radio" | paste -sd ' ')
keys Return Down Return                 # into Multimedia
wait_until "entering Multimedia again" test "$(grep -c "Change folder to $MULTIMEDIA" "$VELMORA_LOG")" -eq 2
keys Tab Down                           # the lower list: its second item
keys F1                                 # options menu, "Move" highlighted
shot 3-options-menu
keys Return
keys F2                                 # walk back to the root
wait_until "back at the root for the move" test "$(grep -c "Change folder to $ROOT_ID" "$VELMORA_LOG")" -eq 2
sleep 0.3
shot 4-move-question
keys F1 Return                          # "Yes"
wait_until "the move to be written" test "$(item_ids root | tail -n 1)" = "$fm_radio"
expect_items root "$before_root $fm_radio"
expect_items "$MULTIMEDIA" "$rest_of_multimedia"

step "add an application from Card Apps"
space_miner=$(cli apps card | tail -n 1 | cut -f1)
before_root=$(item_ids root | paste -sd ' ')
keys F1 Down Return                     # "Add"
keys shift+Tab Down Down                # the upper list now holds the sources: the third, Card Apps
sleep 0.3
keys Tab End                            # the lower list: the source's last application
sleep 0.3
shot 5-add-card-apps
keys F1 Return                          # "Yes"
wait_until "the add to be written" test "$(item_ids root | tail -n 1)" = "$space_miner"
expect_items root "$before_root $space_miner"

step "remove dropped with No leaves the file as it was"
cp "$ROOT/$TREE" "$WORK/tree-before-remove"
keys F1 Down Down Down Return           # "Remove"
sleep 0.4
keys F1 Down Return                     # "No"
sleep 0.5
cmp -s "$WORK/tree-before-remove" "$ROOT/$TREE" || fail "a dropped remove changed the menu tree"

step "create a folder with a typed name, then enter it"
keys F1 Down Down Return                # "Create Folder": typeline asks for the name
wait_until "the name prompt" window_shown "Folder name:"
type_text "Travel"
shot 6-folder-name
keys Return
wait_for_keys_back
wait_until "the new folder" sh -c "\"$BIN/velmora-cli\" --quiet folders root | grep -q '	Travel\$'"
travel=$(cli folders root | grep '	Travel$' | cut -f1)
[ "$(item_ids root | tail -n 1)" = "$travel" ] || fail "the new folder is not the root's last item"
keys shift+Tab Return End Return        # the upper list: its last entry, the new folder
wait_until "entering Travel" log_has "Change folder to $travel"
expect_items "$travel" ""
keys F2
wait_until "back at the root from Travel" test "$(grep -c "Change folder to $ROOT_ID" "$VELMORA_LOG")" -eq 3

step "multiple remove through ticklist"
games=($(item_ids "$GAMES"))
keys Return Down Down Down Return        # into Games, the third sub-folder
wait_until "entering Games" log_has "Change folder to $GAMES"
keys F1 Down Down Down Down Return       # "Multiple Action": its submenu opens on "Move"
keys Down Down Return                    # "Remove": ticklist shows the folder's items
wait_until "the checklist" window_shown "Select"
keys space Down Down space               # check the first and the third
shot 7-checklist
keys Return
wait_for_keys_back
wait_until "the multiple remove" test "$(item_ids "$GAMES" | wc -l)" -eq 2
expect_items "$GAMES" "${games[1]} ${games[3]}"

step "multiple move through ticklist, to the root"
before_root=$(item_ids root | paste -sd ' ')
keys F1 Down Down Down Down Return Return  # "Multiple Action", "Move"
wait_until "the checklist for the move" window_shown "Select"
keys Down space Return                   # the second of the two left
wait_until "the checklist to close" window_gone "Select"
wait_for_keys_back
keys F2                                  # back to the root, the question follows
wait_until "back at the root for the multiple move" \
    test "$(grep -c "Change folder to $ROOT_ID" "$VELMORA_LOG")" -eq 4
sleep 0.3
shot 8-multiple-move-question
keys F1 Return                           # "Yes"
wait_until "the multiple move" test "$(item_ids root | tail -n 1)" = "${games[3]}"
expect_items root "$before_root ${games[3]}"
expect_items "$GAMES" "${games[1]}"

step "exit at the top after changes gives status 1"
keys F2
expect_exit 1

echo "e2e: all steps passed"
