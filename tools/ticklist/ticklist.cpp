/*
 * Shows a checklist, prints the numbers of the checked items and returns how many there were. The
 * shared runner parses the options and creates the application, then the dialog is built, run and
 * read back, so the list is read while the dialog object still exists.
 */
#include "ticklist.h"

#include "ticklistoptions.h"
#include "toolcredits.h"
#include "toolrunner.h"
#include "zlistbox.h"
#include "zmultiselectdlg.h"

#include <QPixmap>

#include <cstdio>
#include <memory>

namespace {

// An exit status keeps only 8 bits: a count of 256 would read as "nothing checked".
int statusOfCount(int count) {
    return count > 255 ? 255 : count;
}

std::unique_ptr<ZMultiSelectDlg> createDialog(const TicklistOptions& options) {
    auto dialog = std::make_unique<ZMultiSelectDlg>(options.title, options.context, nullptr,
                                                    "ZMultiSelectDlg", true, Qt::WindowFlags(), 0);
    if (!options.iconPath.isEmpty()) {
        dialog->setTitleIcon(QPixmap(options.iconPath));
    }
    dialog->addItemsList(options.items);
    ZListBox* list = dialog->getListBox();
    // The items go in before this loop, because selected[i] refers to row i of the list.
    for (std::size_t i = 0; i < options.selected.size(); ++i) {
        if (options.selected[i] != 0) {
            list->checkItem(int(i), true);
        }
    }
    return dialog;
}

// Rows count from 0 but are printed from 1, padded to three digits: row 6 prints as "007". The
// returned status is the number of checked items, held to 255.
int printChecked(const ZMultiSelectDlg& dialog) {
    const ZListBox* list = dialog.getListBox();
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemChecked(i)) {
            std::printf("%.3d\n", i + 1);
        }
    }
    return statusOfCount(dialog.getCheckedItemCount());
}

} // namespace

int showTicklist(const TicklistOptions& options) {
    std::unique_ptr<ZMultiSelectDlg> dialog = createDialog(options);
    int status = 0;
    const int result = dialog->exec();
    // "Cancel!" has no line end. Cancelling and accepting with nothing checked both return 0, so
    // only the output tells them apart. A result other than 0 or 1 prints nothing and also returns
    // 0.
    if (result == 0) {
        std::printf("Cancel!");
    } else if (result == 1) {
        status = printChecked(*dialog);
    }
    std::fflush(stdout);
    return status;
}

int runTicklist(int argc, char** argv) {
    return runDialogTool<TicklistOptions>(argc, argv, "ticklist", printTicklistUsage, showTicklist);
}

void printTicklistUsage() {
    printLines({
        "ticklist",
        kToolCredits,
        "Based on the first Velmora checklist tool by the Velmora developers",
        "",
        "Usage: ticklist [-<switch> <value>] [(item) (selected)]...",
        "e.g. ticklist -t HelloWorld! item1 0 item2 0 item3 1",
        "",
        "Switches:",
        "t - Dialog title",
        "c - Dialog context",
        "i - Dialog icon",
        "",
        "Return:",
        "Prints the Id of the selected item followed by a newline.",
        "A \"Cancel!\" is printed if the dialog is rejected.",
        "The return code is the dialog return status (0 - Rejected, 1 - Accepted).",
    });
}
