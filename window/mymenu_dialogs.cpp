/*
 * Puts the window's notices on screen: the two fixed texts of help and about, and the reason for a
 * refused change. All three go through showMessage, which gets a fresh dialog from newMessageDlg
 * on each call. flashTrickDialog stands apart: it shows and hides the one existing trickDialog
 * just before an outside tool is started.
 */
#include "decodeutf8.h"
#include "menustore.h"
#include "mymenu.h"
#include "zmessagedlg.h"

#include <QCoreApplication>

#include <string>

namespace {

std::string helpText() {
    std::string text;
    text += "Velmora is an application for organize your main menu easier. This application will help to:";
    text += "\n";
    text += "> Move applications/games from main menu/folder to folder or vice versa.";
    text += "\n";
    text += "> Add applications/games that are gone from your menu but not uninstalled.";
    text += "\n";
    text += "> Remove applications/games that are show double on your menu but only one installed.";
    return text;
}

std::string aboutText() {
    std::string text;
    text += "Velmora 1.0";
    text += "\n";
    text += "Written by the Velmora developers, velmora@example.org";
    text += "\n";
    text += "\n";
    text += "Thanks to the people who made the phone's development kit this was built with.";
    return text;
}

} // namespace

void MyMenu::help() {
    showMessage("Help", "help", QString::fromLatin1(helpText().c_str()));
}

void MyMenu::about() {
    showMessage("About", "about", QString::fromLatin1(aboutText().c_str()));
}

ZMessageDlg* MyMenu::newMessageDlg(const QString& title, const QString& text, const char* name) {
    return new ZMessageDlg(title, text, ZMessageDlg::kMessageType, 0, this, name, true, {});
}

ZMessageDlg* MyMenu::showMessage(const char* title, const char* name, const QString& text) {
    ZMessageDlg* dialog = newMessageDlg(QString::fromLatin1(title), text, name);
    dialog->show();
    return dialog;
}

// askForItems and createFolder call this before they start a tool and block on its output. No
// events are handled during that wait, so pending repaints have to be worked off here.
void MyMenu::flashTrickDialog() {
    trickDialog->show();
    trickDialog->hide();
    // The closed menu must leave the screen before the tool's dialog comes up and this thread
    // waits for it. Timers stay out: no tick may run inside an action.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

// Reads lastError at the time of the call, so call it right after the refused change. The dialog
// deletes itself on closing; don't keep the pointer.
void MyMenu::showRefusal() {
    ZMessageDlg* notice = showMessage("Not done", "notice", decodeUtf8(store->lastError.c_str()));
    notice->setAttribute(Qt::WA_DeleteOnClose);
}
