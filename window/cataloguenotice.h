#pragma once

#include <QString>

#include <vector>

class MenuStore;
class QWidget;
class ZMessageDlg;
struct CatalogueProblem;

// The notice's text: each catalogue that could not be read, where and why, what the user sees for
// the entries only it names, and where on the phone to copy it from.
QString unreadableCataloguesText(const std::vector<CatalogueProblem>& problems);

// When a catalogue of store could not be read (a copy of a phone that left SysRegistry or the card's
// CardRegistry behind), a modal notice that says so, a child of window, not shown yet; its object
// name is "nocatalogue". nullptr when every catalogue was read.
ZMessageDlg* unreadableCataloguesNotice(QWidget* window, const MenuStore& store);
