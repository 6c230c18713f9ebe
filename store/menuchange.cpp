/*
 * Prepares new contents for the menu tree and UserRegistry under the writers' lock and puts them
 * in place one after the other, undoing the first when the second fails. The constructor takes the
 * lock and mends what an earlier writer left; the preparing calls mark a target as replaced or
 * appended; commit then records, lands and publishes what was marked. That mark decides in the
 * later steps whether a target's replacement or its appending does the work, and the state decides
 * whether the destructor may drop the pending folder.
 */
#include "menuchange.h"

#include "durable/filestate.h"
#include "durable/foldersync.h"
#include "durable/leftovers.h"
#include "durable/storelog.h"
#include "format/phonefiles.h"
#include "history/changerecovery.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <ostream>

// state_ starts as Refused and becomes Open only on the last line, so each early return leaves
// held() false.
MenuChange::MenuChange(ChangeContext context, bool dryRun) : context_(std::move(context)), dryRun_(dryRun) {
    tree_.name = phonefile::kMenuTree;
    tree_.path = context_.treePath;
    registry_.name = phonefile::kUserRegistry;
    registry_.path = context_.registryPath;
    std::chrono::milliseconds wait;
    std::string why;
    // Both settings are read before the lock is asked for, so a bad one is refused without
    // waiting.
    if (!WriterLock::defaultWait(wait, why) || !MenuVersions::defaultKeep(keep_, why)) {
        context_.refuse(why + ", nothing changed.", StoreRefusal::Other);
        return;
    }
    std::function<void()> longWait;
    if (context_.onLockWait)
        longWait = [this] { context_.onLockWait(lock_.folder()); };
    switch (lock_.acquire(context_.treePath, wait, longWait)) {
    case WriterLock::Result::Busy:
        context_.refuse("Another program is changing the menu (" + lock_.folder() +
                            " is locked), nothing changed.",
                        StoreRefusal::Busy);
        return;
    case WriterLock::Result::Failed:
        context_.refuse("Cannot lock " + lock_.folder() + " for the change, nothing changed.",
                        StoreRefusal::Other);
        return;
    case WriterLock::Result::Held:
        if (dryRun_)
            break;
        recoverChanges(context_.versions, {{tree_.name, tree_.path}, {registry_.name, registry_.path}}, keep_,
                       storeLog());
        context_.versions.clearLeftovers();
        removeLeftovers(context_.tempDir, {tree_.path, registry_.path});
        break;
    case WriterLock::Result::NoFolder:
        // No folder, so no tree to change: the change reports that itself, as it always did.
        break;
    }
    context_.refreshCatalogues();
    state_ = State::Open;
}

MenuChange::~MenuChange() {
    // A landed change whose version could not be published, and a stranded one, still need the
    // pending folder for recovery; in the other states no target is left changed, so it can go.
    if (state_ != State::Landed && state_ != State::Stranded && pending_.held())
        pending_.drop();
}

MenuChange::Target* MenuChange::targetNamed(const std::string& name) {
    return name == tree_.name ? &tree_ : name == registry_.name ? &registry_ : nullptr;
}

std::vector<MenuChange::Target*> MenuChange::changed() {
    std::vector<Target*> targets;
    // This is the order of landing, so a failure at the tree leaves only UserRegistry to put back.
    for (Target* target : {&registry_, &tree_}) {
        if (target->way != Target::Way::Untouched)
            targets.push_back(target);
    }
    return targets;
}

bool MenuChange::refuseRecord(bool versioned) {
    // errno is read first, as building the message could change it; callers must come here
    // straight from the failed call.
    std::string why = std::strerror(errno);
    return context_.refuse(
        (versioned ? "Cannot keep a version of the menu in " : "Cannot record the change in ") +
            context_.versions.dir() + " (" + why + "), nothing changed.",
        StoreRefusal::Other);
}

bool MenuChange::makePending(bool versioned) {
    // A folder already held is used again, so two prepared files go into one version.
    return pending_.held() || pending_.make(context_.versions.dir()) || refuseRecord(versioned);
}

bool MenuChange::rewriteTree(const std::vector<RewriteStep>& steps) {
    if (dryRun_)
        return tryRewrite(steps);
    // With versions kept, a history that cannot take one refuses the change before anything is written.
    if (keep_ > 0 && !makePending(true))
        return false;
    // The leading :: reaches the free function; inside the class the plain name would find this
    // method.
    return rewritten(::rewriteTree(tree_.path, context_.tempDir, steps, storeLog(), tree_.replacement,
                                   rewriteLines_, context_.lastError));
}

// Shared end of a real and a dry rewrite. The rewrite was given lastError for its reason, so a
// failure only adds the kind of refusal here.
bool MenuChange::rewritten(bool ok) {
    if (!ok) {
        context_.lastRefusal = StoreRefusal::Other;
        return false;
    }
    tree_.way = Target::Way::Replaced;
    state_ = State::Prepared;
    rewrote_ = true;
    return true;
}

bool MenuChange::tryRewrite(const std::vector<RewriteStep>& steps) {
    return rewritten(::tryRewriteTree(tree_.path, steps, storeLog(), rewriteLines_, context_.lastError));
}

bool MenuChange::refuseUnknown(const std::string& name) {
    return context_.refuse(name + " is no menu file a change writes, nothing changed.", StoreRefusal::Other);
}

bool MenuChange::replace(const std::string& name, const NewContent& content) {
    Target* target = targetNamed(name);
    if (!target)
        return refuseUnknown(name);
    // No dry run writes whole files yet; a content's writer is not run for nothing.
    if (dryRun_) {
        // Marked although nothing is written, so that commit finds a changed target and goes on to
        // keep the change's words.
        target->way = Target::Way::Replaced;
        state_ = State::Prepared;
        return true;
    }
    if (keep_ > 0 && !makePending(true))
        return false;
    std::string why;
    // A removal is prepared in the same Replacement as new content, so land needs no case of its
    // own for it.
    bool prepared = content.absent ? target->replacement.prepareRemoval(target->path, why)
                                   : target->replacement.prepare(target->path, content.write, true, why);
    if (!prepared)
        return context_.refuse(why, StoreRefusal::Other);
    target->way = Target::Way::Replaced;
    state_ = State::Prepared;
    return true;
}

bool MenuChange::append(const std::string& name, const std::string& text) {
    Target* target = targetNamed(name);
    if (!target)
        return refuseUnknown(name);
    if (!dryRun_ && keep_ > 0 && !makePending(true))
        return false;
    std::string why;
    bool prepared = dryRun_ ? safefile::Append::wouldTake(target->path, why)
                            : target->appending.prepare(target->path, text, why);
    if (!prepared)
        return context_.refuse(why, StoreRefusal::Other);
    target->way = Target::Way::Appended;
    state_ = State::Prepared;
    return true;
}

// Fills the pending folder, then describes it, and calls the change Recorded only after the sync
// of the history folder; no target is changed here. Both files are gone through, changed or not,
// so that the description gives a state for each.
bool MenuChange::record(const std::string& change, long undoes, bool versioned) {
    if (!makePending(versioned))
        return false;
    ChangeRecord about;
    about.when = std::time(nullptr);
    about.change = change;
    about.undoes = undoes;
    about.phone = context_.versions.phone();
    about.holdsAll = versioned;
    const long newest = context_.versions.newestNumber();
    for (Target* target : {&tree_, &registry_}) {
        const bool replaced = target->way == Target::Way::Replaced;
        std::string previous = newest > 0 ? context_.versions.fileOf(newest, target->name) : std::string();
        // Without versions only a replaced file needs keeping, since takeBack restores it from
        // here, while an append is undone by its own Append. With versions both files are kept, so
        // that each version holds the whole menu.
        if ((versioned || replaced) && !pending_.keep(target->name, target->path, replaced, previous))
            return refuseRecord(versioned);
        ChangeRecord::Target step;
        step.name = target->name;
        safefile::FileState left;
        // left is the state the file will have once the change has landed: its present one when
        // untouched, else the one the prepared change foretells. An untouched file gets no step in
        // targets.
        switch (target->way) {
        case Target::Way::Untouched:
            left = safefile::stateOf(target->path);
            break;
        case Target::Way::Replaced:
            step.step =
                target->replacement.isRemoval() ? ChangeRecord::Step::Remove : ChangeRecord::Step::Replace;
            step.fresh = target->replacement.fresh();
            left = target->replacement.landed();
            // When no file will be there afterwards, as with a removal, there is no device and
            // inode to know a fresh file by.
            step.freshKnown = left.exists;
            step.freshDevice = left.device;
            step.freshInode = left.inode;
            about.targets.push_back(step);
            break;
        case Target::Way::Appended:
            step.step = ChangeRecord::Step::Append;
            step.before = target->appending.before();
            step.appendedKnown = true;
            step.appended = target->appending.bytes();
            left = target->appending.landed();
            about.targets.push_back(step);
            break;
        }
        about.left.push_back({target->name, left});
    }
    if (!pending_.describe(about))
        return refuseRecord(versioned);
    safefile::syncFolder(context_.versions.dir());
    state_ = State::Recorded;
    return true;
}

// Goes on after a failure, so that the other targets are still put back. Stranded then keeps the
// destructor from dropping the pending folder that recovery needs.
void MenuChange::takeBack(const std::vector<Target*>& landed) {
    for (Target* target : landed) {
        bool back = target->way == Target::Way::Appended ? target->appending.takeBack()
                                                         : pending_.putBack(target->name, target->path);
        if (!back) {
            state_ = State::Stranded;
            storeLog() << target->path << " could not be put back; the next change finishes with it.\n";
        }
    }
    flushFolders(landed);
}

bool MenuChange::land(const std::vector<Target*>& targets) {
    // Collects what is already in place. When the first put fails this is empty and nothing has to
    // be undone, which is why a single file without versions can do without a record.
    std::vector<Target*> landed;
    for (Target* target : targets) {
        std::string why;
        bool put = target->way == Target::Way::Appended ? target->appending.commit(why)
                                                        : target->replacement.put(why);
        if (!put) {
            takeBack(landed);
            return context_.refuse(why, StoreRefusal::Other);
        }
        landed.push_back(target);
    }
    return true;
}

void MenuChange::flushFolders(const std::vector<Target*>& targets) {
    std::vector<std::string> paths;
    for (const Target* target : targets)
        paths.push_back(target->path);
    safefile::syncFoldersOf(paths);
}

bool MenuChange::commit(const std::string& change, long undoes) {
    std::vector<Target*> targets = changed();
    // A refused change gives false; a held one with nothing prepared gives true, makes no version
    // and leaves lastChange as it was.
    if (!held() || targets.empty())
        return held();
    if (dryRun_) {
        if (rewrote_)
            logRewriteDone(storeLog(), rewriteLines_);
        context_.lastChange = change;
        return true;
    }
    const bool versioned = keep_ > 0;
    // Two files need the record even when keep_ is 0, because putting back a replaced UserRegistry
    // reads the pending folder.
    if ((versioned || targets.size() > 1) && !record(change, undoes, versioned))
        return false;
    if (!land(targets))
        return false;
    flushFolders(targets);
    state_ = State::Landed;
    context_.lastChange = change;
    if (rewrote_)
        logRewriteDone(storeLog(), rewriteLines_);
    if (!pending_.held())
        return true;
    // The record served only to undo or recover the landing, so it goes once the targets are in
    // place.
    if (!versioned) {
        pending_.drop();
        return true;
    }
    // The change is made; a version that cannot be published now is whole, and the next writer's
    // recovery publishes it.
    long number = 0;
    if (!pending_.publish(context_.versions.nextNumber(), number))
        return true;
    if (!listed_) {
        context_.versions.prune(keep_);
        return true;
    }
    // versions_ was listed before the new version was published, so its number is added in front:
    // with 7, 6, 5 listed and 8 published, prune gets 8, 7, 6, 5.
    std::vector<long> known{number};
    for (const MenuVersion& version : versions_)
        known.push_back(version.number);
    context_.versions.prune(keep_, &known);
    return true;
}

const std::vector<MenuVersion>& MenuChange::versions() {
    if (!listed_) {
        versions_ = context_.versions.list();
        // A flag of its own, since an empty list is a valid answer too and should not be read
        // again.
        listed_ = true;
    }
    return versions_;
}
