#include "menustore.h"

#include "phonepaths.h"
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
// the phone, so the archive unpacks into a phone's layout.
struct BackupFile {
    const char* fixedPath;
    bool restored; // the menu tree and UserRegistry come back; the system's catalogues never do
};
const BackupFile kBackupFiles[] = {{kMenuTreePath, true},
                                   {kUserRegistryPath, true},
                                   {kSysRegistryPath, false},
                                   {kInstalledDBPath, false},
                                   {kCardRegistryPath, false}};

std::string memberName(const char* fixedPath) {
    return std::string(fixedPath).substr(1);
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
        std::string at = file.fixedPath == std::string(kMenuTreePath)       ? menuTreePath
                         : file.fixedPath == std::string(kUserRegistryPath) ? userRegistry->path
                                                                            : phonePath(file.fixedPath);
        tararchive::Member member;
        member.name = memberName(file.fixedPath);
        safefile::ReadResult read = safefile::readFile(at, [&member](std::istream& in) {
            member.content.assign(std::istreambuf_iterator<char>(in), {});
        });
        if (read == safefile::ReadResult::Failed)
            return refuse("Cannot read " + at + " to its end, no backup written.");
        if (read == safefile::ReadResult::Missing) {
            if (file.fixedPath == std::string(kMenuTreePath))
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
    const tararchive::Member* tree = nullptr;
    const tararchive::Member* registry = nullptr;
    for (const tararchive::Member& member : members) {
        if (member.name == memberName(kMenuTreePath))
            tree = &member;
        else if (member.name == memberName(kUserRegistryPath))
            registry = &member;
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
