#include "menustore.h"

#include "durable/fdreadbuf.h"
#include "durable/fdwritebuf.h"
#include "durable/filebytes.h"
#include "durable/fileproblems.h"
#include "durable/leftovers.h"
#include "durable/openforreading.h"
#include "durable/replacement.h"
#include "durable/tempfile.h"
#include "durable/tempnames.h"
#include "format/sectionline.h"
#include "format/tararchive.h"
#include "format/tarreader.h"
#include "menuchange.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest member restore keeps. A phone's menu tree is a few kilobytes and its UserRegistry less;
// the largest trees the benchmarks write (a million lines) are 79 MB. Three times that refuses no
// backup of any menu, while a member that claims more (the form lets it claim gigabytes) is refused
// before any of it is read, instead of filling the temporary folder.
constexpr unsigned long long kMaxKeptMember = 256ull * 1024 * 1024;

std::string memberName(const std::string& onPhone) {
    return onPhone.substr(1);
}

// The folder of a path on the phone, with its "/".
std::string folderOf(const std::string& onPhone) {
    return onPhone.substr(0, onPhone.rfind('/') + 1);
}

std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// One file of the phone on its way into a backup, open from before the archive is begun.
struct BackupSource {
    std::string path;
    std::string member;
    UniqueFd fd;
    struct stat st;
};

// A member that restore brings back, held on disk while the rest of the archive is read: in a
// temporary file made exclusively under the store's temporary naming and unlinked at once, so memory
// stays small whatever the archive claims, and only a kill in that moment leaves a name behind, one the
// leftover cleaner knows.
struct KeptMember {
    UniqueFd fd;
    bool found = false;

    // Makes the file, or empties it for a later member of the same name (which wins, as tar unpacks).
    bool begin(const std::string& tempDir) {
        if (fd.valid())
            return ftruncate(fd.get(), 0) == 0 && lseek(fd.get(), 0, SEEK_SET) == 0;
        std::string path;
        if (!safefile::createTemp(tempDir, tempnames::nameTime(), fd, path))
            return false;
        ::unlink(path.c_str());
        return true;
    }

    MenuStore::NewContent content() const {
        int from = fd.get();
        return {false, [from](std::streambuf& out) {
                    if (lseek(from, 0, SEEK_SET) != 0)
                        return false;
                    FdReadBuf in(from);
                    return safefile::copyAll(in, out) && !in.failed();
                }};
    }
};

// Whether the tree held in fd has the root's section. Only the first bytes of a line can make it a
// header, so a line of any length costs no more memory than those.
bool holdsRootSection(int fd) {
    if (lseek(fd, 0, SEEK_SET) != 0)
        return false;
    FdReadBuf in(fd);
    std::string head;
    bool found = false;
    auto lineEnds = [&] {
        found = found || (sectionline::classify(head) == sectionline::Kind::Header &&
                          sectionline::headerId(head) == rootFolder);
        head.clear();
    };
    for (int c = in.sbumpc(); c != std::streambuf::traits_type::eof(); c = in.sbumpc()) {
        if (c == '\n')
            lineEnds();
        else if (head.size() < sectionline::kHeaderLength)
            head += static_cast<char>(c);
    }
    lineEnds();
    return found && !in.failed();
}

std::string unusable(const std::string& path, const std::string& why) {
    return "The backup " + path + " cannot be used: " + why + "; nothing changed.";
}

std::string cannotHold(const std::string& path, const std::string& tempDir) {
    return "Cannot hold the members of the backup " + path + " in " + tempDir + ", nothing changed.";
}

// The members a restore may bring back: the tree and UserRegistry of one folder a phone keeps them in.
struct KeptFolder {
    std::string folder; // on the phone, with its "/"
    KeptMember tree, registry;
};

// The member of folders that an archive's member name stands for, or null.
KeptMember* keptFor(std::vector<KeptFolder>& folders, const std::string& name) {
    for (KeptFolder& kept : folders) {
        if (name == memberName(kept.folder + phonefile::kMenuTree))
            return &kept.tree;
        if (name == memberName(kept.folder + phonefile::kUserRegistry))
            return &kept.registry;
    }
    return nullptr;
}

// Reads the archive in fd to its end, copying the trees' and UserRegistries' members of folders into
// them and skipping every other member; false with why, a whole message, when the archive cannot be
// used or a member cannot be held.
bool keepMembers(int fd, const std::string& path, const std::string& tempDir,
                 std::vector<KeptFolder>& folders, std::string& why) {
    FdReadBuf in(fd);
    TarReader reader(in);
    tararchive::Header header;
    std::string error;
    for (;;) {
        TarReader::Next next = reader.next(header, error);
        if (next == TarReader::Next::End)
            return true;
        if (next == TarReader::Next::Broken) {
            why = unusable(path, error);
            return false;
        }
        // Only regular files of exactly these names: a link, a device or a climbing path is never one.
        KeptMember* kept = header.regular() ? keptFor(folders, header.name) : nullptr;
        if (!kept)
            continue;
        if (header.size > kMaxKeptMember) {
            why = unusable(path, header.name + " claims " + std::to_string(header.size) +
                                     " bytes, more than a menu file may have (" +
                                     std::to_string(kMaxKeptMember) + ")");
            return false;
        }
        if (!kept->begin(tempDir)) {
            why = cannotHold(path, tempDir);
            return false;
        }
        FdWriteBuf out(kept->fd.get());
        TarReader::Copy copied = reader.copyContent(out);
        bool flushed = out.pubsync() == 0 && !out.failed();
        if (copied == TarReader::Copy::CutShort) {
            why = unusable(path, "a member is cut short");
            return false;
        }
        if (copied != TarReader::Copy::Copied || !flushed) {
            why = cannotHold(path, tempDir);
            return false;
        }
        kept->found = true;
    }
}

} // namespace

StoreResult MenuStore::backup(const std::string& path, std::vector<std::string>& missing) {
    return outcome(makeBackup(path, missing));
}

bool MenuStore::makeBackup(const std::string& path, std::vector<std::string>& missing) {
    clearRefusal();
    // Under the lock, so the tree and the registry in the archive belong together: the change is never
    // committed, but it makes the pair whole before anything is read.
    MenuChange change(changeContext());
    if (!change.held())
        return false;
    std::string why;
    if (ownsPath(path, why))
        return refuse("Cannot write the backup to " + path + ": " + why + ", no backup written.");
    removeAbandonedFresh(path);
    std::vector<BackupSource> sources;
    // Each of the phone's files is named in the archive by its path on the phone, so the archive
    // unpacks into that phone's layout.
    for (const PhoneFile& file : phoneFiles()) {
        const bool isTree = !file.catalogue;
        BackupSource source;
        source.path = file.path;
        source.member = memberName(file.place->onPhone);
        int error = 0;
        source.fd = safefile::openForReading(source.path, error);
        if (source.fd.valid() && fstat(source.fd.get(), &source.st) != 0) {
            error = errno;
            source.fd.reset();
        }
        if (!source.fd.valid()) {
            if (isTree)
                return refuse("Cannot read the menu tree " + source.path + ": " + safefile::reason(error) +
                              ", no backup written.");
            missing.push_back(source.path);
            continue;
        }
        sources.push_back(std::move(source));
    }
    std::string unread;
    int unreadError = 0;
    auto writeArchive = [&](std::streambuf& out) {
        for (const BackupSource& source : sources) {
            tararchive::Header header;
            header.name = source.member;
            header.size = static_cast<unsigned long long>(source.st.st_size);
            header.mtime = source.st.st_mtime;
            FdReadBuf in(source.fd.get());
            tararchive::WriteResult written = tararchive::writeMember(out, header, in);
            if (written == tararchive::WriteResult::ContentDiffers || in.failed()) {
                unread = source.path;
                unreadError = in.error();
            }
            if (written != tararchive::WriteResult::Written)
                return false;
        }
        return tararchive::writeEnd(out);
    };
    safefile::Replacement archive;
    if (!archive.prepare(path, writeArchive, true, why)) {
        if (!unread.empty())
            return refuse("Cannot read " + unread + " to its end" +
                          (unreadError != 0 ? ": " + safefile::reason(unreadError) : std::string()) +
                          ", no backup written.");
        return refuse(why);
    }
    if (!archive.commit(why))
        return refuse(why);
    return true;
}

StoreResult MenuStore::restore(const std::string& path, bool* registryKept) {
    return outcome(makeRestore(path, registryKept));
}

bool MenuStore::makeRestore(const std::string& path, bool* registryKept) {
    clearRefusal();
    // Opened without blocking, and only a regular file: a FIFO or a device would never end.
    int error = 0;
    UniqueFd archive = safefile::openForReading(path, error);
    if (!archive.valid()) {
        if (error == 0 || error == EISDIR)
            return refuse("The backup " + path + " is not a regular file, nothing changed.");
        return refuse("Cannot read the backup " + path + ": " + safefile::reason(error) +
                      ", nothing changed.");
    }
    // A backup of either model's layout comes back into this phone's: its own folder's names first,
    // then the other places a phone keeps its tree; the registry from the same folder as the tree.
    std::vector<KeptFolder> folders(1);
    folders[0].folder = folderOf(layout.menuTree.onPhone);
    for (const PhoneLayout::Place& place : layout.menuTreePlaces) {
        if (folderOf(place.onPhone) != folders[0].folder)
            folders.emplace_back().folder = folderOf(place.onPhone);
    }
    std::string why;
    if (!keepMembers(archive.get(), path, layout.tempDir.path, folders, why))
        return refuse(why);
    KeptFolder* chosen = nullptr;
    for (KeptFolder& kept : folders) {
        if (!chosen && kept.tree.found)
            chosen = &kept;
    }
    if (!chosen || !holdsRootSection(chosen->tree.fd.get()))
        return refuse("The backup " + path + " holds no menu tree with a root section, nothing changed.");
    MenuChange change(changeContext());
    if (!change.held())
        return false;
    const KeptMember& tree = chosen->tree;
    const KeptMember& registry = chosen->registry;
    // No UserRegistry to bring back: deleting the phone's own would lose every folder the user made, so
    // the tree comes back alone.
    bool done = change.replace(phonefile::kMenuTree, tree.content()) &&
                (!registry.found || change.replace(phonefile::kUserRegistry, registry.content())) &&
                change.commit("restore " + baseName(path));
    if (done && registry.found)
        userRegistry->load();
    if (registryKept)
        *registryKept = done && !registry.found;
    return done;
}
