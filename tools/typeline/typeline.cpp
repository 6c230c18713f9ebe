/*
 * Asks for one line of text in a dialog and writes the answer to stdout. The shared runner parses
 * the options and creates the application before the dialog is built here, on the stack, so its
 * text has to be read before the function returns.
 */
#include "typeline.h"

#include "toolcredits.h"
#include "toolrunner.h"
#include "typelineoptions.h"
#include "zsinglelineeditdlg.h"

#include <cstdio>

int showTypeline(const TypelineOptions& options) {
    ZSingleLineEditDlg dialog(options.title, options.text, nullptr, "ZSingleLineEditDlg", true);
    dialog.setEchoHidden(options.hidden);
    int status = 0;
    if (dialog.exec() == 1) {
        // The bytes are written by length as UTF-8, so neither the locale nor a zero character in
        // the text alters or shortens them.
        const QByteArray typed = dialog.text().toUtf8();
        std::fwrite(typed.constData(), 1, size_t(typed.size()), stdout);
        std::fputc('\n', stdout);
        status = 1;
    } else {
        // No line end follows, unlike after an accepted text.
        std::fputs("Cancel!", stdout);
    }
    std::fflush(stdout);
    return status;
}

int runTypeline(int argc, char** argv) {
    return runDialogTool<TypelineOptions>(argc, argv, "typeline", printTypelineUsage, showTypeline);
}

void printTypelineUsage() {
    printLines({
        "typeline",
        kToolCredits,
        "",
        "Usage: typeline [-<switch> <value>]",
        "e.g. typeline -t 'Folder name:' -c '' -p 0",
        "",
        "Switches:",
        "t - Dialog title",
        "c - Starting text",
        "p - Hide the typed characters (0 - Show, 1 - Hide)",
        "",
        "Return:",
        "Prints the typed text followed by a newline.",
        "A \"Cancel!\" is printed if the dialog is rejected.",
        "The return code is the dialog return status (0 - Rejected, 1 - Accepted).",
    });
}
