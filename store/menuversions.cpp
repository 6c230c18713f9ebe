/*
 * Keeps numbered copies of the menu files, each in its own folder under one history directory, and
 * works out which one an undo takes back. keep builds a version in a temporary folder and renames
 * it to its number once its files and about text are flushed. keep, prune and undoTarget start
 * from list, which reads the directory afresh, as the object holds only the path and the count.
 * keep has to run before the files change; drop takes its version back if the change falls
 * through.
 */
#include "menuversions.h"

#include "fdreadbuf.h"
#include "fdwritebuf.h"
#include "safefile.h"
#include "uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kKeep = 20;
constexpr const char* kAbout = "about";
constexpr const char* kHalfMade = ".new-"; // a version being made; renamed to its number when whole

// At most 18 digits, so the value fits a 64-bit long when list converts it.
bool isNumber(const std::string& name) {
    return !name.empty() && name.size() < 19 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The names in dir but "." and ".."; false, with errno set, when dir cannot be listed.
bool listNames(const std::string& dir, std::vector<std::string>& names) {
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        return false;
    while (struct dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
    return true;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    listNames(dir, names);
    return names;
}

// Removes a version's folder: only the files a version holds, then the folder.
void removeVersionDir(const std::string& path) {
    for (const std::string& name : namesIn(path))
        ::unlink((path + "/" + name).c_str());
    ::rmdir(path.c_str());
}

// Flushes the directory's entries, so that files made or renamed in it outlast a power loss; best
// effort, as a failure is not reported.
void syncDir(const std::string& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        fsync(fd.get());
}

bool sameContent(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(64 * 1024), bb(64 * 1024);
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() ||
            std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0)
            return false;
    }
    // The last read meets the end of both files. A read error leaves eof unset, so the files count
    // as different, which costs keep only a fresh copy.
    return fa.eof() && fb.eof();
}

// Copies the regular file from into the new file to, flushed to the disk.
bool copyFile(const std::string& from, const std::string& to) {
    UniqueFd in = safefile::openForReading(from);
    if (!in.valid())
        return false;
    // O_EXCL makes an existing target a failure instead of overwriting it, which matters because a
    // kept file may be shared with other versions through links.
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid())
        return false;
    FdReadBuf source(in.get());
    FdWriteBuf target(out.get());
    bool ok = safefile::copyAll(source, target) && !source.failed() && !target.failed();
    ok = ok && fsync(out.get()) == 0;
    // close stands first so that it runs even after a failure, and its own error counts too.
    return out.close() && ok;
}

bool writeText(const std::string& path, const std::string& text) {
    UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid())
        return false;
    FdWriteBuf target(out.get());
    bool ok = target.sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
                  static_cast<std::streamsize>(text.size()) &&
              target.pubsync() == 0 && !target.failed();
    ok = ok && fsync(out.get()) == 0;
    return out.close() && ok;
}

// What a change is called may come from a folder name; keep each version's about on its lines.
std::string oneLine(const std::string& text) {
    std::string line = text;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

bool readAbout(const std::string& path, MenuVersion& version) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // Only the first blank splits: "change add 2 items to Games" gives the key "change" and
        // the value "add 2 items to Games". Unknown keys are passed over, and missing ones leave
        // the version's defaults.
        std::size_t blank = line.find(' ');
        std::string key = line.substr(0, blank),
                    value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "when")
            version.when = static_cast<std::time_t>(std::strtoll(value.c_str(), nullptr, 10));
        else if (key == "change")
            version.change = value;
        else if (key == "undoes")
            version.undoes = std::strtol(value.c_str(), nullptr, 10);
    }
    return true;
}

} // namespace

MenuVersions::MenuVersions(std::string dir, std::size_t keep) : dir_(std::move(dir)), keep_(keep) {}

std::string MenuVersions::defaultDir(const std::string& phoneDir) {
    const char* dir = std::getenv("VELMORA_HISTORY");
    if (dir && *dir)
        return dir;
    return phoneDir;
}

std::size_t MenuVersions::defaultKeep() {
    const char* text = std::getenv("VELMORA_HISTORY_KEEP");
    if (!text || !*text)
        return kKeep;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // "0" turns keeping off and "5" keeps five; "-3" and "12x" fall back to 20.
    return *end == '\0' && value >= 0 ? static_cast<std::size_t>(value) : kKeep;
}

std::vector<MenuVersion> MenuVersions::list() const {
    std::vector<MenuVersion> versions;
    std::string error;
    list(versions, error);
    return versions;
}

bool MenuVersions::list(std::vector<MenuVersion>& versions, std::string& error) const {
    versions.clear();
    std::vector<std::string> names;
    if (!listNames(dir_, names) && errno != ENOENT) {
        error = "Cannot read the history " + dir_ + " (" + std::strerror(errno) + ").";
        return false;
    }
    for (const std::string& name : names) {
        MenuVersion version;
        version.number = std::strtol(name.c_str(), nullptr, 10);
        if (isNumber(name) && readAbout(dir_ + "/" + name + "/" + kAbout, version))
            versions.push_back(version);
    }
    // Sorted by value, since as text "10" would come before "9". keep takes the front as the
    // newest, prune drops from the back, and undoTarget stops at the first match.
    std::sort(versions.begin(), versions.end(),
              [](const MenuVersion& a, const MenuVersion& b) { return a.number > b.number; });
    return true;
}

bool MenuVersions::has(long number) const {
    struct stat st;
    return number > 0 && ::stat((dir_ + "/" + std::to_string(number) + "/" + kAbout).c_str(), &st) == 0;
}

std::string MenuVersions::fileOf(long number, const std::string& name) const {
    std::string path = dir_ + "/" + std::to_string(number) + "/" + name;
    struct stat st;
    // lstat, so that a symbolic link does not pass for a kept file.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

bool MenuVersions::keep(const std::vector<File>& files, const std::string& change, long undoes, long& number,
                        std::string& error) {
    number = 0;
    if (keep_ == 0)
        return true;
    auto failed = [&](const std::string& made) {
        // Saved first, because the calls that clean up may overwrite errno.
        int why = errno;
        if (!made.empty())
            removeVersionDir(made);
        error = "Cannot keep a version of the menu in " + dir_ + " (" + std::strerror(why) +
                "), nothing changed.";
        return false;
    };
    // The history folder and the folders above it, as far as they are missing.
    for (std::size_t slash = dir_.find('/', 1); slash != std::string::npos; slash = dir_.find('/', slash + 1))
        ::mkdir(dir_.substr(0, slash).c_str(), 0755);
    // Errors of the mkdir calls above are ignored, as this one fails too when a parent is missing.
    if (::mkdir(dir_.c_str(), 0755) != 0 && errno != EEXIST)
        return failed("");
    std::vector<MenuVersion> versions = list();
    long newest = versions.empty() ? 0 : versions.front().number;
    std::string made = dir_ + "/" + kHalfMade + "XXXXXX";
    // mkdtemp replaces the X's within made itself, which is the real path from here on. It lies
    // inside dir_, so the rename below stays within one directory.
    if (!mkdtemp(made.data()))
        return failed("");
    for (const File& file : files) {
        // A file that is not there, or is no regular file (which no change writes either), is kept as
        // absent.
        struct stat st;
        if (::stat(file.path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return failed(made);
        }
        if (!S_ISREG(st.st_mode))
            continue;
        std::string target = made + "/" + file.name, before = fileOf(newest, file.name);
        // Unchanged since the last version: one more link to that copy, never a link to the live
        // file, which another program may rewrite in place.
        bool linked =
            !before.empty() && sameContent(before, file.path) && ::link(before.c_str(), target.c_str()) == 0;
        // A failed link, say on a file system without hard links, falls back to a copy.
        if (!linked && !copyFile(file.path, target))
            return failed(made);
    }
    std::ostringstream about;
    about << "when " << static_cast<long long>(std::time(nullptr)) << "\nchange " << oneLine(change) << "\n";
    if (undoes > 0)
        about << "undoes " << undoes << "\n";
    if (!writeText(made + "/" + kAbout, about.str()))
        return failed(made);
    // The order matters: file contents are flushed first, then the folder's entries, then the
    // rename shows the version under its number, and last dir_ is flushed so that the new name
    // lasts.
    syncDir(made);
    number = newest + 1;
    // With newest 7 the folder becomes 8 in a single step; a non-empty folder already called 8
    // makes the rename fail instead of being replaced.
    if (::rename(made.c_str(), (dir_ + "/" + std::to_string(number)).c_str()) != 0) {
        number = 0;
        return failed(made);
    }
    syncDir(dir_);
    return true;
}

void MenuVersions::drop(long number) {
    // keep gives 0 when it kept nothing, so dropping that number does nothing.
    if (number > 0)
        removeVersionDir(dir_ + "/" + std::to_string(number));
}

void MenuVersions::prune() {
    for (const std::string& name : namesIn(dir_)) {
        // Every folder with this prefix is taken for abandoned, so prune must not run while
        // another writer is inside keep.
        if (name.rfind(kHalfMade, 0) == 0)
            removeVersionDir(dir_ + "/" + name);
    }
    std::vector<MenuVersion> versions = list();
    // With 23 versions and keep_ 20, indices 20 to 22 go, the three oldest.
    for (std::size_t k = keep_; k < versions.size(); ++k)
        drop(versions[k].number);
}

// Say 1 and 2 are changes and 3 undid 2: 3 is skipped as an undo and 2 as undone, so 1 is
// returned. Repeated undos thus step further back instead of undoing each other.
long MenuVersions::undoTarget() const {
    std::vector<MenuVersion> versions = list();
    std::set<long> undone;
    for (const MenuVersion& version : versions) {
        if (version.undoes > 0)
            undone.insert(version.undoes);
    }
    for (const MenuVersion& version : versions) {
        if (version.undoes == 0 && !undone.count(version.number))
            return version.number;
    }
    return 0;
}
