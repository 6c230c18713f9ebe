/*
 * Builds the main window over a menu store: its menus, captions and two drop-down boxes, one for
 * folders and one for the current folder's items. The constructor sets all this up in a fixed
 * order, as later steps use the objects made by earlier ones. Each fill keeps a box's rows in step
 * with a vector, so that a row number leads back to its entry. Menu choices reach the window
 * through slots named in static tables.
 */
#include "mymenu.h"

#include "decodeutf8.h"
#include "menustore.h"
#include "phonescreen.h"
#include "storewatch.h"
#include "zcombobox.h"
#include "zlabel.h"
#include "zmessagedlg.h"
#include "zoptionsmenu.h"
#include "zscrollpanel.h"
#include "zsoftkey.h"

#include <QPixmap>
#include <QVBoxLayout>

#include <cstdlib>
#include <ostream>

namespace {

constexpr int kHeaderType = 3;
constexpr int kMenuClassId = 2;
constexpr int kPanelClassId = 4;
// In milliseconds, as startTimer takes it.
constexpr int kTickMs = 200;

struct MenuEntry {
    const char* text;
    const char* icon; // null: no icon
    const char* slot; // null: the entry opens a submenu
};

// Adds one table's rows to menu. The index serves as both id and position, so rows appear in table
// order and connectItem wires the row just inserted. An entry without a slot gets submenu instead,
// so a table passed with a null submenu needs a slot in every entry.
void insertEntries(ZOptionsMenu* menu, const MenuEntry* entries, int count, const std::string& imagesDir,
                   QObject* receiver, ZOptionsMenu* submenu) {
    // One pixmap reused from entry to entry; a failed load keeps what it held before.
    QPixmap icon;
    for (int id = 0; id < count; ++id) {
        const MenuEntry& e = entries[id];
        if (e.icon) {
            icon.load(QString::fromLocal8Bit((imagesDir + e.icon).c_str()));
        }
        // An entry without an icon passes null, not the pixmap still loaded for an earlier entry.
        menu->insertItem(QString::fromLatin1(e.text), e.slot ? nullptr : submenu, e.icon ? &icon : nullptr,
                         true, id, id);
        if (e.slot) {
            menu->connectItem(id, receiver, e.slot);
        }
    }
}

} // namespace

// The soft key is made first because two of the menus take it as an argument. The store has to
// exist before the boxes are filled, and the labels and boxes before they are laid out. The
// captions get their real texts only after the layout.
MyMenu::MyMenu(const std::string& imagesDir) : ZKbMainWidget(kHeaderType, nullptr, "ZMainWidget", {}) {
    setMainWidgetTitle(QStringLiteral("Velmora"));
    softKey = new ZSoftKey(nullptr, this, this);
    optionsMenu = new ZOptionsMenu(QRect(), softKey, nullptr, {}, kMenuClassId);
    confirmMenu = new ZOptionsMenu(QRect(), softKey, nullptr, {}, kMenuClassId);
    multipleMenu = new ZOptionsMenu(QRect(), this, nullptr, {}, kMenuClassId);
    addSourceMenu = new ZOptionsMenu(QRect(), this, nullptr, {}, kMenuClassId);
    trickDialog = newMessageDlg(QString(), QString(), "trick");
    const PhoneLayout phone = PhoneLayout::current();
    store = std::make_unique<MenuStore>(phone.menuTree.path, phone);
    depth = 0;
    buildMenus(imagesDir);
    softKey->setOptMenu(ZSoftKey::LEFT, optionsMenu);
    softKey->setText(ZSoftKey::LEFT, QStringLiteral("Options"), 0);
    softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(exitapps()));
    softKey->setText(ZSoftKey::RIGHT, QStringLiteral("Exit"), 0);
    buildLabelsAndLists();
    fillGotoBox(false);
    fillApplistBox(false);
    layOut();
    gotoLabel->setText(QStringLiteral("Go to:"));
    applistLabel->setText(QStringLiteral("Apps list:"));
    questionLabel->setText(QString());
    gotoBox->setFocus();
    modified = 0;
    startTimer(kTickMs);
}

MyMenu::~MyMenu() {
    killTimers();
}

// The counts given to insertEntries are written by hand and must match the tables: a larger one
// reads past the end, a smaller one hides the last rows. The tables are static, so they are filled
// on the first call only.
void MyMenu::buildMenus(const std::string& imagesDir) {
    static const MenuEntry options[] = {
        {"   Move", "move.png", SLOT(move())},
        {"   Add", "add.png", SLOT(add())},
        {"   Create Folder", "create.png", SLOT(createFolder())},
        {"   Remove", "remove.png", SLOT(remove())},
        {"   Multiple Action", "multiple.png", nullptr},
        {"   Help", "help.png", SLOT(help())},
        {"   About", "about.png", SLOT(about())},
        {"   Exit", "exit.png", SLOT(exitapps())},
    };
    static const MenuEntry multiple[] = {
        {"Move", nullptr, SLOT(multipleMove())},
        {"Add", nullptr, nullptr},
        {"Remove", nullptr, SLOT(multipleRemove())},
    };
    // Labels are taken by position and slots are fixed here, so a new order in catalogueSources()
    // would put a label on the wrong action.
    static const MenuEntry sources[] = {
        {MenuStore::catalogueSources()[0].label, nullptr, SLOT(multipleAddSystem())},
        {MenuStore::catalogueSources()[1].label, nullptr, SLOT(multipleAddPhone())},
        {MenuStore::catalogueSources()[2].label, nullptr, SLOT(multipleAddCard())},
    };
    static const MenuEntry confirm[] = {
        {"   Yes", "yes.png", SLOT(yes())},
        {"  No", "no.png", SLOT(no())},
    };
    // The null slot of "Multiple Action" opens multipleMenu, and that of "Add" in there opens
    // addSourceMenu, giving three levels.
    insertEntries(optionsMenu, options, 8, imagesDir, this, multipleMenu);
    insertEntries(multipleMenu, multiple, 3, imagesDir, this, addSourceMenu);
    insertEntries(addSourceMenu, sources, 3, imagesDir, this, nullptr);
    insertEntries(confirmMenu, confirm, 2, imagesDir, this, nullptr);
}

void MyMenu::buildLabelsAndLists() {
    // Deliberate: laid out holding 351 full stops (the captions five), given real texts after; keep them.
    questionLabel = new ZLabel(QString(351, QLatin1Char('.')), this, "ZLabel", {}, kPanelClassId);
    gotoLabel = new ZLabel(QStringLiteral("Loading....."), this, "ZLabel", {}, kPanelClassId);
    applistLabel = new ZLabel(QStringLiteral("Loading....."), this, "ZLabel", {}, kPanelClassId);
    for (ZLabel* label : {questionLabel, gotoLabel, applistLabel}) {
        label->setPreferredWidth(220);
        label->setAutoResize(true);
    }
    gotoBox = new ZComboBox(this, "gotoBox", true);
    applistBox = new ZComboBox(this, "applistBox", true);
}

void MyMenu::layOut() {
    QVBoxLayout* column = getVBoxLayout();
    scrollPanel = new ZScrollPanel(this, nullptr, {}, kPanelClassId);
    // The rows start where the window's own layout would put content of this width.
    int y0 = QWidget::heightForWidth(kScreenWidth);
    // Captions stand at x 10 and their boxes at x 90, five lower. Rows are 40 apart, with the
    // question label third at y0 + 80.
    scrollPanel->addChild(gotoLabel, 10, y0);
    scrollPanel->addChild(gotoBox, 90, y0 + 5);
    scrollPanel->addChild(applistLabel, 10, y0 + 40);
    scrollPanel->addChild(applistBox, 90, y0 + 45);
    scrollPanel->addChild(questionLabel, 10, y0 + 80);
    column->addWidget(scrollPanel, 0, {});
    setSoftKey(softKey);
}

// Row 0 is the current folder in brackets and row i + 1 is folders[i], so row 3 stands for
// folders[2]. Code that turns a row into a folder has to subtract one and treat row 0 apart.
void MyMenu::fillGotoBox(bool refresh) {
    if (refresh) {
        // Box and vector are emptied together; old entries left in either would break the match
        // between rows and folders.
        gotoBox->clear();
        folders.clear();
    }
    int count = 0;
    store->listFolders(folders, count);
    std::string name;
    store->currentFolderName(name);
    // Deliberate: two full stops, then one per folder inserted.
    storeLog() << "Inserting items to goto box..";
    // The bracketed name is a folder name like the others below it, so it is UTF-8 too.
    gotoBox->insertItem(decodeUtf8(("[" + name + "]").c_str()), 0);
    for (size_t i = 0; i < folders.size(); ++i) {
        gotoBox->insertItem(decodeUtf8(folders[i].name.c_str()), int(i) + 1);
        storeLog() << ".";
    }
    gotoBox->setCurrentItem(0);
    // Kept equal to the row just selected.
    lastGotoIndex = 0;
    storeLog() << "ok" << std::endl;
}

// Row i is folderItems[i] with no extra row in front, unlike in the folder box.
void MyMenu::fillApplistBox(bool refresh) {
    if (refresh) {
        emptyApplistBox();
        folderItems.clear();
    }
    int count = 0;
    store->listItems(folderItems, count);
    // Deliberate: two full stops, then one per item inserted.
    storeLog() << "Inserting items to applist box..";
    for (size_t i = 0; i < folderItems.size(); ++i) {
        // A copy, so the slash that marks a folder shows in the box but never enters folderItems.
        std::string name = folderItems[i].name;
        if (folderItems[i].isFolder()) {
            name += "/";
        }
        applistBox->insertItem(decodeUtf8(name.c_str()), int(i));
        storeLog() << ".";
    }
    applistBox->setCurrentItem(0);
    // During a move the remembered index has to survive a refill, as the list may be filled again
    // before the move ends.
    if (mode != MoveMode) {
        moveIndex = 0;
    }
    storeLog() << "ok" << std::endl;
}

void MyMenu::emptyApplistBox() {
    // Deliberate: clear, an empty row, clear again. Keep all three steps rather than one clear().
    applistBox->clear();
    applistBox->insertItem(QString(), 0);
    applistBox->clear();
}

void MyMenu::exitapps() {
    // std::exit does not return to the event loop, so the deletes after exec() in main are not
    // reached this way. The status is 1 only when modified is exactly 1, otherwise 0.
    std::exit(modified == 1 ? 1 : 0);
}
