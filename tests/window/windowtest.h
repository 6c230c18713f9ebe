#pragma once

#include "mymenu.h"
#include "phonefixture.h"

#include <QStringList>

#include <functional>
#include <memory>

class ZComboBox;
class ZMessageDlg;

// One timer tick, as the 200 ms timer would deliver it.
void tick(MyMenu& menu);
// Makes index current in the list, as Up/Down would, and lets one tick react.
void pick(MyMenu& menu, ZComboBox* list, int index);
QStringList texts(const ZComboBox* list);
// The window on the fixture, built as velmora builds it (no icons unless imagesDir has them).
std::unique_ptr<MyMenu> openWindow(const std::string& imagesDir = "/nonexistent/");
// The exit status of a child process that runs body on a copy of this process.
int exitStatusOf(const std::function<void()>& body);
// The visible message dialogs of the window with this object name.
QList<ZMessageDlg*> dialogsNamed(const MyMenu& menu, const char* name);

// Checks that the window refused an action on a folder that changed since it was shown: one notice
// says so, tree is the file still, the window browses again, nothing counts as modified, and the lower
// list shows the current folder as it is on disk. Closes the notice.
void checkRefusedAsChanged(MyMenu& menu, const PhoneFixture& phone, const std::string& tree);

// No window or dialog of a MyMenu is left over from a test.
bool noWindowLeft();
