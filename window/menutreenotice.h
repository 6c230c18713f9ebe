#pragma once

#include <QString>

#include <string>

class QWidget;
class ZMessageDlg;
struct PhoneLayout;

// Whether path names a file this process can read (not a directory).
bool menuTreeReadable(const std::string& path);

// The notice's text: no menu tree at any of the places phone's layout looked, and how to point
// velmora at a copy of a phone.
QString missingMenuTreeText(const PhoneLayout& phone);

// When the menu tree cannot be read where phone's layout has it (on a desktop, with no phone's files
// and no --root), a modal notice that says so, a child of window, not shown yet; its object name is
// "nomenu". nullptr when the menu tree is there, as on a phone.
ZMessageDlg* missingMenuTreeNotice(QWidget* window, const PhoneLayout& phone);
