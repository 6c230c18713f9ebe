/*
 * Shows a notice built from the command line and waits until the event loop ends. The shared
 * dialog runner parses the options and creates the application first, then calls back into the
 * show function here, which relies on that application already running.
 */
#include "pingbox.h"

#include "pingboxoptions.h"
#include "toolcredits.h"
#include "toolrunner.h"
#include "zapplication.h"
#include "znoticedlg.h"

#include <QPixmap>

#include <cstdio>
#include <memory>

int showPingbox(const PingboxOptions& options) {
    auto dialog = std::make_unique<ZNoticeDlg>(options.type, options.dismissMs, options.text, options.context,
                                               nullptr, "ZNoticeDlg", true, Qt::WindowFlags());
    if (!options.iconPath.isEmpty()) {
        dialog->setTitleIcon(QPixmap(options.iconPath));
    }
    dialog->setTitle(options.title);

    auto* app = qobject_cast<ZApplication*>(QCoreApplication::instance());
    if (app) {
        app->setMainWidget(dialog.get());
    }
    dialog->show();
    QCoreApplication::exec();
    // The application must not keep a pointer to the dialog, which is destroyed on return. The
    // comparison leaves alone a main widget that was set by someone else meanwhile.
    if (app && app->mainWidget() == dialog.get()) {
        app->setMainWidget(nullptr);
    }
    // The result is fixed, whatever the event loop returned.
    return 1;
}

int runPingbox(int argc, char** argv) {
    return runDialogTool<PingboxOptions>(argc, argv, "pingbox", printPingboxUsage, showPingbox);
}

void printPingboxUsage() {
    printLines({
        "pingbox",
        kToolCredits,
        "",
        "Usage: pingbox [-<switch> <value>]",
        "e.g. pingbox -t HelloWorld! -c Hello!",
        "",
        "Switches:",
        "t - Dialog title",
        "c - Dialog context",
        "p - Dialog type(0-2)",
        "  0 - Okay",
        "  1 - Info",
        "  2 - No Icon",
        "i - Dialog icon",
        "s - Dialog dismiss timer(seconds)",
        "",
        "Return: Always 1",
    });
}
