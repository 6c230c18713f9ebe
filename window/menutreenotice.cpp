/*
 * Checks whether the menu tree can be opened and, if not, builds a notice that explains where it
 * was looked for and how to name another root. Only the path the layout settled on is tested,
 * while the text lists every place.
 */
#include "menutreenotice.h"

#include "phonelayout.h"
#include "zmessagedlg.h"

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool menuTreeReadable(const std::string& path) {
    // Really opening the file tests this process's own access; the descriptor is closed again on
    // both outcomes of the check below.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    // A directory opens for reading too, but holds no menu.
    bool file = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return file;
}

QString missingMenuTreeText(const PhoneLayout& phone) {
    // Every place, so a copy laid out for the other model is seen to be missed too.
    QStringList looked, examples;
    for (const PhoneLayout::Place& place : phone.menuTreePlaces) {
        looked << QFile::decodeName(place.path.c_str());
        // The phone's path is put directly behind DIR, so "/a/b" would be shown as "DIR/a/b".
        examples << QStringLiteral("DIR") + QFile::decodeName(place.onPhone.c_str());
    }
    // Both lists go in through one arg() call, so a "%2" within a path stays as it is.
    return QStringLiteral("There is no menu tree at %1, so the menu is empty.\n\n"
                          "To work on a copy of a phone's files, start velmora --root DIR (or set "
                          "VELMORA_ROOT=DIR), where DIR holds the phone's folders with their paths "
                          "kept, such as %2.")
        .arg(looked.join(QStringLiteral(" or at ")), examples.join(QStringLiteral(" or ")));
}

ZMessageDlg* missingMenuTreeNotice(QWidget* window, const PhoneLayout& phone) {
    if (menuTreeReadable(phone.menuTree.path)) {
        return nullptr;
    }
    return new ZMessageDlg(QStringLiteral("No menu found"), missingMenuTreeText(phone),
                           ZMessageDlg::kMessageType, 0, window, "nomenu", true, {});
}
