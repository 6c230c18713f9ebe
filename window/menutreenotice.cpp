#include "menutreenotice.h"

#include "phonepaths.h"
#include "zmessagedlg.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMessageDlgType = 2;

} // namespace

bool menuTreeReadable(const std::string& path) {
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

QString missingMenuTreeText(const std::string& path) {
    return QStringLiteral("There is no menu tree at %1, so the menu is empty.\n\n"
                          "To work on a copy of a phone's files, start velmora --root DIR (or set "
                          "VELMORA_ROOT=DIR), where DIR holds the phone's folders with their paths "
                          "kept, such as DIR%2.")
        .arg(QFile::decodeName(path.c_str()), QString::fromLatin1(kMenuTreePath));
}

ZMessageDlg* missingMenuTreeNotice(QWidget* window) {
    const std::string path = phonePath(kMenuTreePath);
    if (menuTreeReadable(path)) {
        return nullptr;
    }
    return new ZMessageDlg(QStringLiteral("No menu found"), missingMenuTreeText(path), kMessageDlgType, 0,
                           window, "nomenu", true, {});
}
