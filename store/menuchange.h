#pragma once

#include "changecontext.h"
#include "durable/append.h"
#include "durable/replacement.h"
#include "durable/treerewrite.h"
#include "durable/writerlock.h"
#include "history/pendingversion.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One change of a phone's menu files, held from the reads that decide it to its last rename. Every
// writing operation of the store makes its change through one:
//
//     MenuChange change(context);               // a. the writers' lock; b. what a killed writer left
//     if (!change.held())                       //    finished or taken back, leftovers cleared, the
//         return false;                         //    catalogues refreshed (refused: lastError says why)
//     ...                                       // c. read what decides the change, now (or check
//                                               //    that what it was planned on is still there)
//     if (!change.rewriteTree(steps))           // d. each new file written in full beside its target
//         return false;                         //    and flushed (or replace(), append())
//     return change.commit("add 2 items to Games");  // e. version, record, renames, publish, prune
//
// A change destroyed without commit removes everything it prepared and publishes nothing; the lock
// goes with it either way. What readers may rely on: each menu file is replaced by one rename, so it
// is always the old file or the new one, and after any kill the next writer (b) makes the pair of
// files whole again before it reads anything.
//
// Why the steps come in this order:
//   a before b   only the writer holding the lock may finish another's change; a dead writer's lock is
//                gone, a living one's makes us wait.
//   b first      recovery before the leftover cleaner, so a dead writer's fresh files are still there
//                to finish with; both before any read, so nothing is decided on a torn pair; the
//                catalogues are compared with their files (inode, size, time) and read again where
//                another program changed them, so a store that has lived for an hour decides on
//                today's files.
//   c after b    positions, names, the nesting check and the repair's graph are read under the lock,
//                so no other writer can change them before the rename. A change whose reads take long
//                (an import of an outline) reads and plans before a instead, so that no other writer
//                waits for them, and at c checks that the tree and the catalogues are still the files
//                it read (PlannedFiles: inode, size, time, so a change of another writer shows, and so
//                does b's mending of a torn pair it read); when they are not, it plans again under
//                the lock. The commit is then decided on the files b left, as for every other change;
//                and a plan that changes nothing, decided before a, never takes the lock.
//   d before e   a failure while writing (a full disk) leaves every target as it was.
//   e: version   the files the change replaces are linked into a pending folder (PendingVersion) just
//                before the renames: no writer of ours writes in place a file that a version shares
//                (the one write in place, the UserRegistry append of mkdir and import, goes to a file
//                that a version only ever copies, or links a copy of), the lock keeps every other
//                writer of ours out, and the rename leaves the version the only way to the old
//                file; only in the moment between the link and the rename could another
//                program writing in place through the live name reach it, and what it wrote would be
//                lost from the live file anyway. Files the change does not replace are linked to the
//                newest version's copy when their bytes are the same, else copied. So no byte of a
//                file is written twice where a link serves.
//   e: record    the pending folder's description says which phone, what each target becomes (its
//                fresh file, its removal or the append) and the state each file will be in once the
//                change has landed. It is flushed, and the history folder with it, before the first
//                target changes, so after a crash at any later moment the next writer can tell what
//                landed. The pending folder's own entries (its links, its copies' names) get no flush
//                of their own: on a journalling file system the description's flush commits every
//                change of names made before it. A change of two files keeps a pending folder even
//                when no versions are kept, for the record and the files to put back.
//   e: land      UserRegistry's change first (its rename, or mkdir's append, flushed), then the tree's
//                rename; when the second fails the first is put back. One flush of the folder after
//                the renames makes them durable before the change says it is done.
//   e: publish   the pending folder is renamed to the next free number only once the change has
//                landed, so a version always matches what happened; neither that rename nor the prune
//                needs a flush of its own, as a crash before they reach the disk leaves a whole
//                record that the next writer's recovery publishes.
// Flushes of a change of the tree alone: the fresh tree, the description, the history folder and the
// tree's folder (two with no versions kept); a file that must be copied into the version adds one.
//
// A dry run goes the same way with the same refusals and stops before anything is
// written: it takes the lock, so it reads no other writer's change half made, but finishes no killed
// writer's change (that would write); the rewrite runs its passes in memory, an append checks that it
// could be made, and commit makes nothing, keeping only the change's words in lastChange. No
// file, temporary file, version or history folder is made, changed or removed.
class MenuChange {
public:
    // Takes the writers' lock for the files of context (waiting as WriterLock::defaultWait says) and
    // makes the files whole; refused, with the context's lastError and lastRefusal set, when the lock
    // cannot be had or the environment asks for what cannot be (VELMORA_LOCK_WAIT,
    // VELMORA_HISTORY_KEEP). With dryRun, the change is a dry run (above).
    explicit MenuChange(ChangeContext context, bool dryRun = false);
    ~MenuChange();
    MenuChange(const MenuChange&) = delete;
    MenuChange& operator=(const MenuChange&) = delete;

    // Where a change stands, in this order (Refused instead of all of them; a change of one file with
    // no versions kept needs no record and goes from Prepared to Landed):
    //   Refused    the lock could not be had, or the environment asked for what cannot be; nothing
    //              may be done, and nothing was.
    //   Open       the lock is held and the menu files are whole; nothing is prepared yet.
    //   Prepared   a new file is written in full beside its target (or an append is ready); no target
    //              changed. Dropped, the change removes what it prepared.
    //   Recorded   the pending folder holds the version and the description, flushed; no target
    //              changed yet, so a kill from here on is finished or taken back by the next writer.
    //   Landed     every target is in place and flushed: the change is made. Publishing the version
    //              and pruning follow; neither can take the change back.
    //   Stranded   a landing failed and a target could not be put back: the record stays, for the
    //              next writer's recovery to finish with.
    enum class State { Refused, Open, Prepared, Recorded, Landed, Stranded };
    State state() const { return state_; }

    // Whether the change may go on.
    bool held() const { return state_ != State::Refused; }

    // The new tree, by rewriting the tree through steps (treerewrite). False, refused, when that fails.
    bool rewriteTree(const std::vector<RewriteStep>& steps);
    // The new content of the menu file called name (phonefile::kMenuTree, kUserRegistry), or its removal.
    bool replace(const std::string& name, const NewContent& content);
    // text to be appended to the menu file called name, in place, as the phone appends.
    bool append(const std::string& name, const std::string& text);

    // Makes the change, kept as a version about change (undoes: see ChangeRecord), and keeps change in
    // the context's lastChange. False, refused, with every target as it was, when it cannot be made.
    bool commit(const std::string& change, long undoes = 0);

    // This phone's versions, newest first, read once for the change (no other writer of the phone can
    // change them while it holds the lock); the prune after the commit needs no second read.
    const std::vector<MenuVersion>& versions();

private:
    // One menu file and what the change does to it.
    struct Target {
        enum class Way { Untouched, Replaced, Appended };
        std::string name;
        std::string path;
        Way way = Way::Untouched;
        safefile::Replacement replacement;
        safefile::Append appending;
    };

    Target* targetNamed(const std::string& name);
    // rewriteTree for a dry run: the passes run in memory, refused as they would be.
    bool tryRewrite(const std::vector<RewriteStep>& steps);
    // What a rewrite that went as ok says leaves: the tree's new content prepared, or the refusal.
    bool rewritten(bool ok);
    // The targets the change writes, in the order they land.
    std::vector<Target*> changed();
    // Makes the pending folder, when none is made yet; refused when it cannot be.
    bool makePending(bool versioned);
    // Keeps the version's files (or, with no versions, what the change replaces) and the record.
    bool record(const std::string& change, long undoes, bool versioned);
    // Puts every changed target in place, putting back the ones before when one fails.
    bool land(const std::vector<Target*>& targets);
    // Puts back targets that landed, as the pending folder holds them.
    void takeBack(const std::vector<Target*>& landed);
    // Flushes the folders that hold targets.
    static void flushFolders(const std::vector<Target*>& targets);
    // Refuses the change of a file called name that is neither menu file.
    bool refuseUnknown(const std::string& name);
    // The line a change is refused with when its version or record cannot be kept; errno says why.
    bool refuseRecord(bool versioned);

    ChangeContext context_;
    const bool dryRun_;
    WriterLock lock_;
    State state_ = State::Refused;
    std::size_t keep_ = 0;
    Target tree_;
    Target registry_;
    bool rewrote_ = false;
    std::uint64_t rewriteLines_ = 0;
    PendingVersion pending_;
    std::vector<MenuVersion> versions_;
    bool listed_ = false;
};
