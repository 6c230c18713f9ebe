#include "menustore.h"

#include "safefile.h"
#include "sectionline.h"
#include "storelog.h"
#include "tararchive.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace {

// What a backup holds: the menu tree and the four catalogues, named in the archive by their paths on
// the phone, so the archive unpacks into that phone's layout.
struct BackupFile {
    PhoneLayout::Place PhoneLayout::*place;
    bool restored; // the menu tree and UserRegistry come back; the system's catalogues never do
};
const BackupFile kBackupFiles[] = {{&PhoneLayout::menuTree, true},
                                   {&PhoneLayout::userRegistry, true},
                                   {&PhoneLayout::sysRegistry, false},
                                   {&PhoneLayout::installedDB, false},
                                   {&PhoneLayout::cardRegistry, false}};

std::string memberName(const std::string& onPhone) {
    return onPhone.substr(1);
}

// The folder of a path on the phone, with its "/".
std::string folderOf(const std::string& onPhone) {
    return onPhone.substr(0, onPhone.rfind('/') + 1);
}

// The member holding the file at onPhone (the last of that name, as tar would leave it), or null.
const tararchive::Member* memberNamed(const std::vector<tararchive::Member>& members,
                                      const std::string& onPhone) {
    const tararchive::Member* found = nullptr;
    for (const tararchive::Member& member : members) {
        if (member.name == memberName(onPhone))
            found = &member;
    }
    return found;
}

std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool holdsRootSection(const std::string& tree) {
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        if (sectionline::classify(line) == sectionline::Kind::Header &&
            sectionline::headerId(line) == rootFolder)
            return true;
    }
    return false;
}

MenuStore::NewContent contentOf(const tararchive::Member* member) {
    if (!member)
        return {true, {}};
    return {false, [member](std::streambuf& out) {
                std::streamsize size = static_cast<std::streamsize>(member->content.size());
                return out.sputn(member->content.data(), size) == size;
            }};
}

} // namespace

bool MenuStore::backup(const std::string& path, std::vector<std::string>& missing) {
    clearRefusal();
    // Under the lock, so the tree and the registry in the archive belong together.
    WriterLock lock;
    if (!beginChange(lock))
        return false;
    std::vector<tararchive::Member> members;
    for (const BackupFile& file : kBackupFiles) {
        const bool isTree = file.place == &PhoneLayout::menuTree;
        std::string at = isTree                                     ? menuTreePath
                         : file.place == &PhoneLayout::userRegistry ? userRegistry->path
                                                                    : (layout.*file.place).path;
        tararchive::Member member;
        member.name = memberName((layout.*file.place).onPhone);
        safefile::ReadResult read = safefile::readFile(at, [&member](std::istream& in) {
            member.content.assign(std::istreambuf_iterator<char>(in), {});
        });
        if (read == safefile::ReadResult::Failed)
            return refuse("Cannot read " + at + " to its end, no backup written.");
        if (read == safefile::ReadResult::Missing) {
            if (isTree)
                return refuse("Cannot read the menu tree " + at + ", no backup written.");
            missing.push_back(at);
            continue;
        }
        struct stat st;
        if (::stat(at.c_str(), &st) == 0)
            member.mtime = st.st_mtime;
        members.push_back(std::move(member));
    }
    safefile::Replacement archive;
    std::string why;
    if (!archive.prepare(
            path, [&members](std::streambuf& out) { return tararchive::write(out, members); }, true, why) ||
        !archive.commit(why))
        return refuse(why);
    return true;
}

bool MenuStore::restore(const std::string& path) {
    clearRefusal();
    std::vector<tararchive::Member> members;
    std::string why;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return refuse("Cannot read the backup " + path + ", nothing changed.");
    if (!tararchive::read(in, members, why))
        return refuse("The backup " + path + " cannot be used: " + why + "; nothing changed.");
    // A backup of either model's layout comes back into this phone's: its own folder's names first,
    // then the other places a phone keeps its tree; the registry from the same folder as the tree.
    std::vector<std::string> folders{folderOf(layout.menuTree.onPhone)};
    for (const PhoneLayout::Place& place : layout.menuTreePlaces)
        folders.push_back(folderOf(place.onPhone));
    const tararchive::Member* tree = nullptr;
    const tararchive::Member* registry = nullptr;
    for (const std::string& folder : folders) {
        tree = memberNamed(members, folder + "UserMenuTree");
        if (tree) {
            registry = memberNamed(members, folder + "UserRegistry");
            break;
        }
    }
    if (!tree || !holdsRootSection(tree->content))
        return refuse("The backup " + path + " holds no menu tree with a root section, nothing changed.");
    WriterLock lock;
    if (!beginChange(lock))
        return false;
    bool done = commitChange("restore " + baseName(path), [&](long kept) {
        return writeMenuFiles(contentOf(tree), contentOf(registry), kept);
    });
    if (done)
        userRegistry->load();
    return done;
}
