#include "menustore.h"
#include "mymenu.h"
#include "zcombobox.h"

#include <pstreams/pstream.h>

namespace {

const char kTypelineCommand[] = "typeline -t 'Folder name:' -c '' -p 0";

} // namespace

RegistryEntry MyMenu::currentFolderRecord() {
    // The identifier always comes from the store's current folder, so a folder that no registry
    // knows is still the one acted on; only its name stays empty.
    RegistryEntry record;
    record.uuid = store->currentFolder;
    record.type = RegistryEntry::kFolderType;
    store->currentFolderEntry(record);
    record.uuid = store->currentFolder;
    return record;
}

void MyMenu::move() {
    int ai = applistBox->currentItem();
    if (!isPosition(ai, folderItems.size())) {
        return;
    }
    openMoveQuestion(MoveMode);
    movingItem = folderItems[size_t(ai)];
    moveIndex = ai;
}

void MyMenu::add() {
    mode = AddMode;
    fillSourceBox();
    fillSourceList();
    openQuestion();
}

void MyMenu::remove() {
    mode = RemoveMode;
    openQuestion();
}

bool MyMenu::confirmSingle(int appIndex) {
    if (mode == MoveMode) {
        // Only while the item the user picked still stands where it stood.
        if (!store->moveItems({moveIndex}, sourceFolder.uuid, {movingItem.uuid})) {
            return false;
        }
        resetLabels();
        return true;
    }
    if (mode == AddMode) {
        const AppRegistry* source = sourceRegistry(gotoBox->currentItem());
        if (!source || !isPosition(appIndex, source->entries.size())) {
            return true;
        }
        return store->addItem(std::string(source->entries[size_t(appIndex)].uuid));
    }
    if (!isPosition(appIndex, folderItems.size())) {
        return true;
    }
    return store->removeItems({appIndex}, {folderItems[size_t(appIndex)].uuid});
}

std::string MyMenu::firstLineOf(const std::string& command) {
    redi::ipstream tool(command);
    std::string line;
    std::getline(tool, line);
    tool.close();
    takeKeyboardBack();
    return line;
}

void MyMenu::createFolder() {
    flashTrickDialog();
    std::string name = firstLineOf(kTypelineCommand);
    // A tool that did not run or answered nothing gave no name: that is a cancel, not a folder
    // without a name.
    if (!name.empty() && name != "Cancel!") {
        if (store->newFolder(name)) {
            fillGotoBox(true);
            fillApplistBox(true);
        } else {
            showRefusal();
        }
    }
    // Deliberate: asking for a name counts as touching the menu, even when it was cancelled.
    modified = 1;
}
