#pragma once

#include "menuentry.h"
#include "zkbmainwidget.h"

#include <memory>
#include <string>
#include <vector>

class AppRegistry;
class MenuStore;
class QTimerEvent;
class ZComboBox;
class ZLabel;
class ZMessageDlg;
class ZOptionsMenu;
class ZScrollPanel;
class ZSoftKey;

// The main window: browses the phone's menu tree in two lists and edits it through the options
// menu. A 200 ms tick watches the lists; mode says which action waits for "Yes" or "No".
class MyMenu : public ZKbMainWidget {
    Q_OBJECT
public:
    enum Mode { Browsing = 0, MoveMode = 1, AddMode = 2, RemoveMode = 3, MultipleMoveMode = 4 };

    // Builds the window on the menu tree of this phone; imagesDir ends in "/" and holds the icons.
    explicit MyMenu(const std::string& imagesDir);
    ~MyMenu() override;

    // (Re)fills gotoBox and folders with the current folder and its sub-folders.
    void fillGotoBox(bool refresh);
    // (Re)fills applistBox and folderItems with the current folder's items.
    void fillApplistBox(bool refresh);
    // Right key: "Exit" at the top folder, "Back" below it.
    void updateRightKey();
    // gotoBox offers the three application sources.
    void fillSourceBox();
    // applistBox lists the applications of the source gotoBox shows.
    void fillSourceList();
    // Offers names in ticklist; the distinct checked numbers (1-based), in the order answered.
    std::vector<int> chooseItems(const std::string& title, const std::string& context,
                                 const std::vector<std::string>& names);
    // Offers every application of source (1 system, 2 phone, 3 card) and adds the checked ones.
    void multipleAdd(int source);

public slots:
    // The tick: enters a picked sub-folder, rewrites the open question.
    void timerEvent(QTimerEvent* event) override;
    void move();
    void remove();
    void add();
    void createFolder();
    void multipleMove();
    void multipleAddSystem();
    void multipleAddPhone();
    void multipleAddCard();
    void multipleRemove();
    void about();
    void help();
    void back();
    void yes();
    void no();
    // Ends the process: status 1 once the menu was touched, else 0.
    void exitapps();

public:
    int lastGotoIndex = 0;
    int moveIndex = 0;
    int depth = 0;
    int mode = Browsing;
    int modified = 0;
    std::vector<RegistryEntry> folders;
    std::vector<RegistryEntry> folderItems;
    std::vector<int> positions;
    RegistryEntry movingItem;
    RegistryEntry sourceFolder;
    std::unique_ptr<MenuStore> store;
    ZSoftKey* softKey = nullptr;
    ZOptionsMenu* optionsMenu = nullptr;
    ZOptionsMenu* multipleMenu = nullptr;
    ZOptionsMenu* addSourceMenu = nullptr;
    ZOptionsMenu* confirmMenu = nullptr;
    ZComboBox* gotoBox = nullptr;
    ZComboBox* applistBox = nullptr;
    ZLabel* questionLabel = nullptr;
    ZLabel* gotoLabel = nullptr;
    ZLabel* applistLabel = nullptr;
    ZScrollPanel* scrollPanel = nullptr;
    ZMessageDlg* trickDialog = nullptr;

private:
    void buildMenus(const std::string& imagesDir);
    void buildLabelsAndLists();
    void layOut();
    void flashTrickDialog();
    // A new modal message dialog of this window, not shown yet.
    ZMessageDlg* newMessageDlg(const QString& title, const QString& text, const char* name);
    // A new modal message dialog, shown and left to the user to close.
    ZMessageDlg* showMessage(const char* title, const char* name, const QString& text);
    // Shows why the store did not make a change; the window stays as it was.
    void showRefusal();
    void enterPickedFolder(int gotoIndex);
    std::string composeQuestion(int gotoIndex, int appIndex);
    void openQuestion();
    // Enters moveMode (a single or a multiple move) from the current folder: the upper list asks
    // where to, the lower list stays empty, the left key offers "Yes" and "No".
    void openMoveQuestion(Mode moveMode);
    void closeQuestion();
    // True when index names an element of a list of size elements.
    static bool isPosition(int index, size_t size);
    void emptyApplistBox();
    void resetLabels();
    RegistryEntry currentFolderRecord();
    // Applications are added from the store's first three catalogue sources.
    static constexpr int kAddSources = 3;
    // The catalogue of the add source at index (0-based, as gotoBox shows them), or null.
    const AppRegistry* sourceRegistry(int index) const;
    bool confirmSingle(int appIndex);
    bool confirmMultipleMove();
    // The current folder's items as the store lists them now, and their names.
    std::vector<RegistryEntry> currentItems();
    static std::vector<std::string> namesOf(const std::vector<RegistryEntry>& entries);
    static std::vector<std::string> namesOf(const RegistryRecords& entries);
    // Flashes trickDialog and lets the user check some of names.
    std::vector<int> askForItems(const std::vector<std::string>& names);
    // After a multiple add or remove: the lists show it, or the user learns why it was not made.
    void showChange(bool done);
    // The output's first line of a shell command, or empty when it printed nothing.
    std::string firstLineOf(const std::string& command);

    // The identifiers the user saw at positions when the multiple move began.
    std::vector<std::string> positionIds;
};
