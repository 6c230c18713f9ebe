/*
 * Finds, numbers and prunes the version folders in one history folder, which several phones may
 * share. Listing goes through scan, which sorts the numbered names, reads each description and
 * keeps the versions that pass ours; takenBack and undoTarget then work on that list alone.
 * nextNumber and newestNumber look at the entries of all phones, since the numbers are shared.
 * Pruning has two stages, a rename out of the numbered names and then the emptying, and
 * clearLeftovers finishes the second stage when an earlier run stopped between them. State lives
 * on disk: the object holds just the folder and the phone, and takes no lock itself.
 */
#include "menuversions.h"

#include "durable/folders.h"
#include "durable/readfile.h"
#include "durable/renames.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kKeep = 20;
constexpr std::size_t kMostKept = 1000000;
constexpr int kPruneNames = 100;

bool allDigits(const std::string& name) {
    // At most 18 digits, so the value stays below 10^18 and strtoull cannot overflow on it. Signs
    // and spaces, which strtoull would accept, fail here.
    return !name.empty() && name.size() < 19 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name a version can have: a number as the versions write it, from 1, with no leading zero.
bool isVersionName(const std::string& name) {
    return allDigits(name) && name[0] != '0';
}

// The description in the folder at path; why says what is wrong when it is none.
bool readDescription(const std::string& path, ChangeRecord& record, std::string& why) {
    UniqueFd folder = safefile::openFolder(path);
    if (!folder.valid()) {
        why = "it is no folder";
        return false;
    }
    // The record may already be overwritten when this function returns false, so callers must go
    // by the result and not look at the record after a failure.
    safefile::ReadResult read =
        safefile::readFileAt(folder.get(), historynames::kDescription,
                             [&record](std::istream& in) { record = ChangeRecord::read(in); });
    if (read == safefile::ReadResult::Missing) {
        why = "it holds no description";
        return false;
    }
    if (read != safefile::ReadResult::Read || !record.isChange) {
        why = "its description is none";
        return false;
    }
    return true;
}

// Empties the folder at path of the files a version holds, its description last (so a kill in the
// middle still says whose it was), then removes it. Only the entries themselves go: a link among them,
// or path itself being one, leads nowhere outside.
void removeVersionDir(const std::string& path) {
    UniqueFd folder = safefile::openFolder(path);
    if (!folder.valid())
        return;
    // unlinkat with flags 0 removes no directory. If the folder holds a subfolder, that entry
    // stays, the final rmdir fails and the folder remains under its name.
    for (const std::string& name : safefile::namesIn(folder.get())) {
        if (name != historynames::kDescription)
            ::unlinkat(folder.get(), name.c_str(), 0);
    }
    ::unlinkat(folder.get(), historynames::kDescription, 0);
    ::rmdir(path.c_str());
}

bool startsWith(const std::string& name, const char* prefix) {
    std::size_t size = std::strlen(prefix);
    // The name must be longer than the prefix; the bare prefix does not match.
    return name.size() > size && name.compare(0, size, prefix) == 0;
}

} // namespace

MenuVersions::MenuVersions(std::string dir, std::string phone)
    : dir_(std::move(dir)), phone_(std::move(phone)) {}

std::string MenuVersions::defaultDir(const std::string& phoneDir) {
    const char* dir = std::getenv("VELMORA_HISTORY");
    if (dir && *dir)
        return dir;
    return phoneDir;
}

bool MenuVersions::defaultKeep(std::size_t& keep, std::string& error) {
    // Set before any check, so keep holds the default even when the result is false. An empty
    // variable counts as unset; "0" is accepted, while "-1" and "1000001" are refused.
    keep = kKeep;
    const char* text = std::getenv("VELMORA_HISTORY_KEEP");
    if (!text || !*text)
        return true;
    std::string value = text;
    if (!allDigits(value) || std::strtoull(text, nullptr, 10) > kMostKept) {
        error = "VELMORA_HISTORY_KEEP is \"" + value + "\", not a number of versions from 0 to " +
                std::to_string(kMostKept);
        return false;
    }
    keep = static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
    return true;
}

bool MenuVersions::ours(const ChangeRecord& record) const {
    return record.phone.empty() || record.phone == phone_;
}

std::vector<MenuVersion> MenuVersions::list() const {
    std::vector<MenuVersion> versions;
    std::string error;
    list(versions, error);
    return versions;
}

bool MenuVersions::list(std::vector<MenuVersion>& versions, std::string& error,
                        std::vector<std::string>* skipped) const {
    return scan(versions, error, skipped, nullptr);
}

bool MenuVersions::scan(std::vector<MenuVersion>& versions, std::string& error,
                        std::vector<std::string>* skipped, std::vector<std::string>* strays) const {
    versions.clear();
    std::vector<std::string> names;
    if (!safefile::listNames(dir_, names) && errno != ENOENT) {
        error = "Cannot read the history " + dir_ + " (" + std::strerror(errno) + ").";
        return false;
    }
    // In the order of their numbers, so that what is skipped is said in that order too.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Shorter names first, then by text, which is numeric order for names without leading
        // zeros: "9" comes before "10", where a plain text comparison would put "10" first.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& name : names) {
        if (!isVersionName(name))
            continue;
        MenuVersion version;
        std::string why;
        if (!readDescription(dir_ + "/" + name, version, why)) {
            // An entry without a usable description cannot be matched to a phone, so it is
            // reported before ours is asked, whichever phone is reading. Another phone's sound
            // version is left out silently.
            if (skipped)
                skipped->push_back(dir_ + "/" + name + " is no version (" + why + "), skipped");
            if (strays)
                strays->push_back(name);
            continue;
        }
        // readDescription fills only the ChangeRecord part of version, so the number has to come
        // from the folder's name.
        version.number = std::strtol(name.c_str(), nullptr, 10);
        if (ours(version))
            versions.push_back(std::move(version));
    }
    std::sort(versions.begin(), versions.end(),
              [](const MenuVersion& a, const MenuVersion& b) { return a.number > b.number; });
    return true;
}

std::string MenuVersions::fileOf(long number, const std::string& name) const {
    std::string path = dir_ + "/" + std::to_string(number) + "/" + name;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

bool MenuVersions::holdsOtherThanAFile(long number, const std::string& name) const {
    std::string path = dir_ + "/" + std::to_string(number) + "/" + name;
    struct stat st;
    // False both for a regular file and for nothing at all. Together with an empty fileOf, it
    // tells a file that was absent from one whose place is taken by something else.
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::set<long> MenuVersions::takenBack(const std::vector<MenuVersion>& versions) {
    std::set<long> undone;
    for (const MenuVersion& version : versions) {
        if (version.undoes > 0)
            undone.insert(version.undoes);
    }
    return undone;
}

long MenuVersions::undoTarget(const std::vector<MenuVersion>& versions) {
    std::set<long> undone = takenBack(versions);
    // Relies on versions being newest first, as scan leaves them. With 5 (undoes 4), 4 and 3,
    // takenBack gives {4}: 5 is passed over as an undo, 4 as taken back, and 3 is returned.
    for (const MenuVersion& version : versions) {
        if (version.undoes == 0 && !undone.count(version.number))
            return version.number;
    }
    return 0;
}

long MenuVersions::nextNumber() const {
    long largest = 0;
    for (const std::string& name : safefile::namesIn(dir_)) {
        // allDigits rather than isVersionName, so a name such as "007" counts too: with "3", "007"
        // and "12" the result is 13, and an empty folder gives 1.
        if (allDigits(name))
            largest = std::max(largest, std::strtol(name.c_str(), nullptr, 10));
    }
    return largest + 1;
}

long MenuVersions::newestNumber() const {
    std::vector<long> numbers;
    for (const std::string& entry : safefile::namesIn(dir_)) {
        if (isVersionName(entry))
            numbers.push_back(std::strtol(entry.c_str(), nullptr, 10));
    }
    std::sort(numbers.rbegin(), numbers.rend());
    // The newest folder with a description: a stray numbered folder is nothing to share a file with.
    struct stat st;
    for (long number : numbers) {
        std::string description = dir_ + "/" + std::to_string(number) + "/" + historynames::kDescription;
        if (::lstat(description.c_str(), &st) == 0)
            return number;
    }
    return 0;
}

void MenuVersions::removePruned(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
        if (!startsWith(name, historynames::kPruned))
            continue;
        // A prune killed on its way: what is left of the version says whose it was, if anything.
        std::string path = dir_ + "/" + name;
        ChangeRecord record;
        std::string why;
        // A folder whose description cannot be read is removed as well: removeVersionDir deletes
        // the description last, so a folder that has lost it no longer names an owner. One that
        // names another phone stays for that phone.
        if (!readDescription(path, record, why) || ours(record))
            removeVersionDir(path);
    }
}

void MenuVersions::clearLeftovers() const {
    removePruned(safefile::namesIn(dir_));
}

void MenuVersions::prune(std::size_t keep, const std::vector<long>* known) const {
    std::vector<std::string> names = safefile::namesIn(dir_);
    // A cheap upper bound taken from names alone: if all phones together have no more than keep,
    // this phone cannot have more. With keep 20, folders of 15 and 10 versions get past this test,
    // but the loop below then finds just 15 of its own and removes nothing.
    if (static_cast<std::size_t>(std::count_if(names.begin(), names.end(), isVersionName)) <= keep)
        return;
    std::vector<long> numbers;
    if (known) {
        numbers = *known;
    } else {
        std::vector<MenuVersion> versions;
        std::string error;
        std::vector<std::string> strays;
        // The result can be ignored: when the folder cannot be listed, versions stays empty and
        // nothing is pruned.
        scan(versions, error, nullptr, &strays);
        // An empty numbered folder is no version of anyone's; rmdir takes only an empty one.
        for (const std::string& name : strays)
            ::rmdir((dir_ + "/" + name).c_str());
        for (const MenuVersion& version : versions)
            numbers.push_back(version.number);
    }
    std::sort(numbers.rbegin(), numbers.rend());
    // Numbers run from newest to oldest, so the first keep entries are spared. With keep 2 and 9,
    // 7, 4, 3, versions 4 and 3 go, in that order; keep 0 removes all of them.
    for (std::size_t k = keep; k < numbers.size(); ++k) {
        std::string number = std::to_string(numbers[k]);
        for (int attempt = 0; attempt < kPruneNames; ++attempt) {
            // The first try is the prefix and the number, then "-1" up to "-99" are appended,
            // because a leftover of an earlier prune may still occupy the name.
            std::string aside = dir_ + "/" + historynames::kPruned + number +
                                (attempt > 0 ? "-" + std::to_string(attempt) : std::string());
            if (safefile::renameNoReplace(dir_ + "/" + number, aside)) {
                // Emptying drops this folder's links only; a file shared with another version
                // keeps its bytes through that version's link.
                removeVersionDir(aside);
                break;
            }
            // Another name helps only when this one is taken. After any other failure the version
            // stays where it is and the loop goes on to the next older one.
            if (errno != EEXIST)
                break;
        }
    }
}
