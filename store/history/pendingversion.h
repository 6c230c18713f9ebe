#pragma once

#include "changerecord.h"
#include "durable/uniquefd.h"

#include <memory>
#include <string>
#include <vector>

// A version on its way, and the record of the change in progress: a folder ".new-XXXXXX" in the history
// folder, made exclusively and held with an flock for as long as its writer lives. It holds the menu
// files as they were before the change and a description (ChangeRecord) that says what the change
// does to which file; once the change has landed it is published under the next free number, or
// dropped. A writer killed on the way leaves it for the next writer of the phone to finish with.
//
// The flock tells the living from the dead: a writer holds its folder from the moment it is made (the
// history folder's own flock covers the moment between making it and locking it), so a pending folder
// that nobody holds was left by a writer that died.
class PendingVersion {
public:
    PendingVersion() = default;
    ~PendingVersion() = default; // lets go of the folder; it stays, to be published or dropped
    PendingVersion(const PendingVersion&) = delete;
    PendingVersion& operator=(const PendingVersion&) = delete;

    // Makes a new pending folder in historyDir (made when missing) and holds it. False with errno set.
    bool make(const std::string& historyDir);
    // The pending folders in historyDir that no living writer holds, each held now. notFolders, when
    // given, gets the paths of the entries of a pending folder's name that are no folder (a link),
    // which are left alone.
    static std::vector<std::unique_ptr<PendingVersion>>
    abandoned(const std::string& historyDir, std::vector<std::string>* notFolders = nullptr);
    // Every pending folder in historyDir as it stands, living writers' too, none held: to read, never to
    // change (a reader that took their flocks could make the next writer pass over a dead one).
    // notFolders as for abandoned.
    static std::vector<std::unique_ptr<PendingVersion>> present(const std::string& historyDir,
                                                                std::vector<std::string>* notFolders);

    bool held() const { return holding_ && fd_.valid(); }
    const std::string& path() const { return path_; }

    // Keeps the menu file at live (links followed) under name. When linkLive is true and the file has no
    // name but live, the folder gets a second link to it: the change is about to replace live by a
    // rename, which leaves the version the only way to the old file, and no writer of ours writes
    // such a file in place (the UserRegistry append writes a file no version links). Otherwise it gets a link
    // to previous when that holds the same bytes, or a copy. A file that is not there, or is no regular file,
    // is kept as absent. False with errno set.
    bool keep(const std::string& name, const std::string& live, bool linkLive, const std::string& previous);
    // The path of name in the folder; empty when the folder holds no such file.
    std::string fileOf(const std::string& name) const;
    // The name of an entry in the folder that is no regular file (a link, a folder); empty when every
    // entry is one. A writer of ours puts nothing else there.
    std::string notAFile() const;
    // Writes the description, flushed to the disk; false with errno set.
    bool describe(const ChangeRecord& record);
    // The description as it stands in the folder (not whole when there is none, or half of one, or it
    // is no regular file: a link is not followed).
    ChangeRecord description() const;
    // Puts the target at target (links followed) back as the folder holds name: the very file the
    // folder kept by a link, else a copy of it, each in place by one rename; removed when the folder
    // holds no such file. False when that could not be done, or the folder holds something of that
    // name that is no regular file.
    bool putBack(const std::string& name, const std::string& target) const;

    // Renames the folder to the first free number from first on; number gets it. False with errno set.
    bool publish(long first, long& number);
    // Removes the folder: its description first, so a kill in the middle leaves no record behind.
    void drop();

private:
    // The pending folders in historyDir that take (hold or open) takes, and in notFolders the pending
    // names that are no folder.
    static std::vector<std::unique_ptr<PendingVersion>>
    pendingIn(const std::string& historyDir, bool (PendingVersion::*take)(const std::string&),
              std::vector<std::string>* notFolders);
    bool hold(const std::string& path);
    bool open(const std::string& path);

    std::string dir_;
    std::string path_;
    UniqueFd fd_; // the flock goes with it
    bool holding_ = false;
};
