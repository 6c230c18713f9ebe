/*
 * Runs the actions that handle several entries at once. Each one collects names, lets the user
 * check some through askForItems, and turns the 1-based answers into identifiers or 0-based
 * positions for the store. Add and remove change the menu at once and finish in showChange; a move
 * only opens a question, which confirmMultipleMove completes after "Yes".
 */
#include "menustore.h"
#include "mymenu.h"
#include "shellcommand.h"

#include <pstreams/pstream.h>

#include <algorithm>

// Reading stops at the end of the output or at the first word that is not a number. With three
// names, the output "3 1 3 7" gives {3, 1}: the repeated 3 and the 7 are dropped. No usable number
// gives an empty answer, which the callers treat as a cancel.
std::vector<int> MyMenu::chooseItems(const std::string& title, const std::string& context,
                                     const std::vector<std::string>& names) {
    redi::ipstream tool(ticklistCommand(title, context, names));
    std::vector<int> answer;
    int number = 0;
    while (tool >> number) {
        // Only numbers of offered names count, each once: anything else would act on an entry
        // the user never checked.
        bool offered = number >= 1 && size_t(number) <= names.size();
        if (offered && std::find(answer.begin(), answer.end(), number) == answer.end()) {
            answer.push_back(number);
        }
    }
    tool.close();
    takeKeyboardBack();
    return answer;
}

std::vector<RegistryEntry> MyMenu::currentItems() {
    std::vector<RegistryEntry> items;
    int count = 0;
    store->listItems(items, count);
    return items;
}

std::vector<std::string> MyMenu::namesOf(const std::vector<RegistryEntry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const RegistryEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

std::vector<std::string> MyMenu::namesOf(const RegistryRecords& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (RegistryRecordView entry : entries) {
        names.emplace_back(entry.name);
    }
    return names;
}

void MyMenu::multipleAdd(int source) {
    const AppRegistry* registry = sourceRegistry(source - 1);
    if (!registry) {
        return;
    }
    std::vector<int> answer = askForItems(namesOf(registry->entries));
    if (answer.empty()) {
        return;
    }
    std::vector<std::string> ids;
    for (int number : answer) {
        // Safe to index without a check: chooseItems lets through only 1 to names.size(), and
        // namesOf makes one name per entry in the same order.
        ids.push_back(std::string(registry->entries[size_t(number - 1)].uuid));
    }
    showChange(store->addItems(ids));
}

void MyMenu::multipleAddSystem() {
    multipleAdd(1);
}

void MyMenu::multipleAddPhone() {
    multipleAdd(2);
}

void MyMenu::multipleAddCard() {
    multipleAdd(3);
}

// The list is read once, before the dialog, and both the positions and the identifiers come from
// that copy. Answer 2 becomes position 1 with the identifier of offered[1], so the store is told
// what the user saw there.
void MyMenu::multipleRemove() {
    std::vector<RegistryEntry> offered = currentItems();
    std::vector<int> answer = askForItems(namesOf(offered));
    if (answer.empty()) {
        return;
    }
    std::vector<int> chosen;
    std::vector<std::string> seen;
    for (int number : answer) {
        chosen.push_back(number - 1);
        seen.push_back(offered[size_t(number - 1)].uuid);
    }
    showChange(store->removeItems(chosen, seen));
}

void MyMenu::showChange(bool done) {
    if (!done) {
        showRefusal();
        // What the user chose from is gone: show the folder as it is now.
        if (store->lastRefusal == MenuStore::Refusal::Stale) {
            fillGotoBox(true);
            fillApplistBox(true);
        }
        return;
    }
    fillGotoBox(true);
    fillApplistBox(true);
    modified = 1;
}

std::vector<int> MyMenu::askForItems(const std::vector<std::string>& names) {
    flashTrickDialog();
    return chooseItems("Select", "", names);
}

void MyMenu::multipleMove() {
    std::vector<RegistryEntry> offered = currentItems();
    std::vector<int> answer = askForItems(namesOf(offered));
    if (answer.empty()) {
        return;
    }
    // Records sourceFolder while the store still stands in it. The positions below count within
    // that folder, even after the user has walked to another one to choose the target.
    openMoveQuestion(MultipleMoveMode);
    positions.clear();
    positionIds.clear();
    for (int number : answer) {
        positions.push_back(number - 1);
        positionIds.push_back(offered[size_t(number - 1)].uuid);
    }
}

bool MyMenu::confirmMultipleMove() {
    // On a refusal the positions, identifiers and labels stay, because yes() may leave the
    // question open for another try.
    if (!store->moveItems(positions, sourceFolder.uuid, positionIds)) {
        return false;
    }
    resetLabels();
    positions.clear();
    positionIds.clear();
    return true;
}
