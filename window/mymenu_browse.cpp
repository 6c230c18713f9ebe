#include "decodeutf8.h"
#include "menustore.h"
#include "mymenu.h"
#include "namedecoding.h"
#include "zcombobox.h"
#include "zlabel.h"
#include "zsoftkey.h"

#include <QTimerEvent>

bool MyMenu::isPosition(int index, size_t size) {
    return index >= 0 && size_t(index) < size;
}

void MyMenu::updateRightKey() {
    if (depth == 0) {
        softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(exitapps()));
        softKey->setText(ZSoftKey::RIGHT, QStringLiteral("Exit"), 0);
    } else if (depth > 0) {
        softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(back()));
        softKey->setText(ZSoftKey::RIGHT, QStringLiteral("Back"), 0);
    }
}

void MyMenu::fillSourceBox() {
    gotoBox->clear();
    const std::vector<MenuStore::CatalogueSource>& sources = MenuStore::catalogueSources();
    for (int i = 0; i < kAddSources; ++i)
        gotoBox->insertItem(QString::fromLatin1(sources[size_t(i)].label), i);
}

const AppRegistry* MyMenu::sourceRegistry(int index) const {
    if (index < 0 || index >= kAddSources)
        return nullptr;
    return &store->catalogueOf(MenuStore::catalogueSources()[size_t(index)]);
}

void MyMenu::fillSourceList() {
    emptyApplistBox();
    if (const AppRegistry* source = sourceRegistry(gotoBox->currentItem())) {
        for (size_t i = 0; i < source->entries.size(); ++i) {
            applistBox->insertItem(decodeUtf8(std::string(source->entries[i].name).c_str()), int(i));
        }
    }
    applistBox->setCurrentItem(0);
    moveIndex = 0;
}

void MyMenu::timerEvent(QTimerEvent* event) {
    int gi = gotoBox->currentItem();
    int ai = applistBox->currentItem();
    if (gi != lastGotoIndex && mode != AddMode) {
        enterPickedFolder(gi);
        // The refill may have made the lower list shorter; ask it again rather than use a stale index.
        ai = applistBox->currentItem();
    }
    if (mode >= MoveMode && mode <= MultipleMoveMode) {
        if (mode == AddMode && gi != lastGotoIndex) {
            fillSourceList();
            lastGotoIndex = gi;
            ai = applistBox->currentItem();
        }
        questionLabel->setText(decodeUtf8(composeQuestion(gi, ai).c_str()));
    }
    ZKbMainWidget::timerEvent(event);
}

void MyMenu::enterPickedFolder(int gotoIndex) {
    int picked = gotoIndex - 1;
    if (!isPosition(picked, folders.size())) {
        return;
    }
    store->changeFolder(folders[size_t(picked)].uuid, 1);
    ++depth;
    fillGotoBox(true);
    if (mode != MoveMode && mode != MultipleMoveMode) {
        fillApplistBox(true);
    }
    updateRightKey();
}

std::string MyMenu::composeQuestion(int gotoIndex, int appIndex) {
    // Each name is made text on its own, so a question that names folders of two encodings shows
    // both as the lists show them.
    auto shown = [](const std::string& name) { return namedecoding::toUtf8(name); };
    std::string here;
    store->currentFolderName(here);
    here = shown(here);
    switch (mode) {
    case MoveMode:
        return "Do you want to move '" + shown(movingItem.name) + "' from '" + shown(sourceFolder.name) +
               "' to '" + here + "'?";
    case AddMode: {
        const AppRegistry* source = sourceRegistry(gotoIndex);
        // Nothing to add: no question rather than one about an entry that is not there.
        if (!source || !isPosition(appIndex, source->entries.size())) {
            return std::string();
        }
        return "Do you want to add '" + shown(std::string(source->entries[size_t(appIndex)].name)) +
               "' to '" + here + "'?";
    }
    case RemoveMode: {
        if (!isPosition(appIndex, folderItems.size())) {
            return std::string();
        }
        return "Do you want to remove '" + shown(folderItems[size_t(appIndex)].name) + "' from '" + here +
               "'?";
    }
    case MultipleMoveMode:
        return "Do you want to move " + std::to_string(positions.size()) + " items from '" +
               shown(sourceFolder.name) + "' to '" + here + "'?";
    default:
        return std::string();
    }
}

void MyMenu::back() {
    if (depth <= 0 || store->history.empty()) {
        return;
    }
    --depth;
    std::string up = store->history.back();
    store->changeFolder(up, 0);
    // In add mode the lists keep showing the sources: only the target folder, which the question
    // names, moves up.
    if (mode != AddMode) {
        fillGotoBox(true);
        if (mode != MoveMode && mode != MultipleMoveMode) {
            fillApplistBox(true);
        }
    }
    updateRightKey();
}

void MyMenu::yes() {
    int ai = applistBox->currentItem();
    bool done = true;
    if (mode == MultipleMoveMode) {
        done = confirmMultipleMove();
    } else if (mode >= MoveMode && mode <= RemoveMode) {
        done = confirmSingle(ai);
    }
    if (!done) {
        showRefusal();
        // The folder changed under the question: what it asks about is gone, so it closes as "No"
        // would and the lists show the folder as it is now. Any other refusal leaves it open, so the
        // user can walk elsewhere or try again.
        if (store->lastRefusal == MenuStore::Refusal::Stale) {
            no();
        }
        return;
    }
    closeQuestion();
    // Deliberate: every confirmed question counts, also one that left the file as it was.
    modified = 1;
}

void MyMenu::no() {
    if (mode == MoveMode || mode == MultipleMoveMode) {
        resetLabels();
    }
    positions.clear();
    positionIds.clear();
    closeQuestion();
}

void MyMenu::openQuestion() {
    softKey->setOptMenu(ZSoftKey::LEFT, confirmMenu);
}

void MyMenu::openMoveQuestion(Mode moveMode) {
    sourceFolder = currentFolderRecord();
    mode = moveMode;
    gotoLabel->setText(QStringLiteral("Move to:"));
    applistLabel->setText(QString());
    emptyApplistBox();
    openQuestion();
}

void MyMenu::closeQuestion() {
    fillGotoBox(true);
    fillApplistBox(true);
    questionLabel->setText(QString());
    softKey->setOptMenu(ZSoftKey::LEFT, optionsMenu);
    mode = Browsing;
}

void MyMenu::resetLabels() {
    gotoLabel->setText(QStringLiteral("Go to:"));
    applistLabel->setText(QStringLiteral("Apps list:"));
}
