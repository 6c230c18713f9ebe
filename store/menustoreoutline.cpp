#include "menustore.h"

#include "durable/filestate.h"
#include "durable/readfile.h"
#include "durable/treerewrite.h"
#include "format/folderrecord.h"
#include "format/identifier.h"
#include "format/outlinepass.h"
#include "format/treesnapshot.h"
#include "menuchange.h"
#include "newfolders.h"
#include "outline/menuoutline.h"
#include "outline/outlineimport.h"
#include "outline/outlineplan.h"
#include "outline/outlinereader.h"
#include "plainfiles.h"
#include "plannedfiles.h"

#include <istream>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// More problems than a screen holds help nobody: the first ones lead to the rest.
constexpr std::size_t kProblemsShown = 20;

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "3 moves, 1 removal, 1 new folder"
std::string summary(const OutlinePlan::Counts& counts) {
    std::vector<std::string> parts;
    if (counts.moves)
        parts.push_back(counted(counts.moves, "move", "moves"));
    if (counts.additions)
        parts.push_back(counted(counts.additions, "addition", "additions"));
    if (counts.removals)
        parts.push_back(counted(counts.removals, "removal", "removals"));
    if (counts.newFolders)
        parts.push_back(counted(counts.newFolders, "new folder", "new folders"));
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

// Reads the tree at path into tree; empty when it was read, else why not (safefile::unreadReason).
std::string readTree(const std::string& path, TreeSnapshot& tree) {
    return safefile::unreadReason(safefile::readFile(path, [&tree](std::istream& in) { tree.read(in); }));
}

// The same, and state gets the state of the file read.
std::string readTree(const std::string& path, TreeSnapshot& tree, safefile::FileState& state) {
    return safefile::unreadReason(safefile::readFile(
        path, [&tree](std::istream& in) { tree.read(in); }, state));
}

// The line an outline with problems is refused with; the problems cut to the first screenful.
std::string outlineRefusal(OutlineImport& import) {
    std::size_t all = import.problems.size();
    if (all > kProblemsShown) {
        import.problems.resize(kProblemsShown);
        import.problems.push_back("... and " + counted(all - kProblemsShown, "problem", "problems") +
                                  " more");
    }
    return "The outline was refused (" + counted(all, "problem", "problems") + "), nothing changed.";
}

} // namespace

bool MenuStore::writeOutline(std::ostream& out) {
    clearRefusal();
    TreeSnapshot tree;
    if (std::string why = readTree(menuTreePath, tree); !why.empty())
        return refuse("Cannot read the menu tree " + menuTreePath + why + ", no outline written.");
    MenuOutline::writeOf(tree, catalogues(), out);
    return true;
}

// An import worked out on the files as they were read: the tree, the plan made on it and what it was
// made on. The plan holds on to the tree, so neither moves while it lives.
struct PlannedImport {
    TreeSnapshot tree;
    std::string treeUnread; // why the tree could not be read; empty when it was
    std::optional<OutlinePlan> plan;
    PlannedFiles files;
    std::size_t newFolders = 0;    // the outline's new folder lines
    std::uint64_t fingerprint = 0; // of the outline's bytes
};

namespace {

// Looks at no line but to count the new folders: what reads an outline when there is no tree to plan
// on.
class NewFolderCount : public OutlineVisitor {
public:
    explicit NewFolderCount(std::size_t& count) : count_(count) {}
    void line(const MenuOutline::Line& line) override {
        if (line.kind == MenuOutline::Line::Kind::NewFolder)
            ++count_;
    }
    void source(std::string_view, std::string_view) override {}

private:
    std::size_t& count_;
};

} // namespace

MenuStore::ImportRead MenuStore::readImport(const OutlineText& outline, OutlineImport& import,
                                            PlannedImport& planned) {
    import.changes.clear();
    import.problems.clear();
    import.changedSince.clear();
    // The tree first, so that the outline's lines go into the plan as they are read and the outline
    // is never held whole.
    safefile::FileState read;
    planned.treeUnread = readTree(menuTreePath, planned.tree, read);
    NewFolderCount counted(planned.newFolders);
    OutlineVisitor* visitor = &counted;
    if (planned.treeUnread.empty()) {
        planned.files = PlannedFiles(*this, read);
        visitor = &planned.plan.emplace(catalogues(), planned.tree);
    }
    bool readable = false, bad = false;
    bool had = outline([&](std::istream& in) {
        readable = outlinereader::read(in, import.problems, *visitor, &planned.fingerprint);
        bad = in.bad();
    });
    // A stream left bad was cut short by a read error: what it gave is no whole outline, and whoever
    // handed it over knows why and says so. Nothing is planned, logged or changed.
    if (!had || bad) {
        import.problems.clear();
        return ImportRead::Unread;
    }
    if (!readable)
        return ImportRead::Refused;
    if (planned.plan) {
        planned.plan->finish();
        planned.newFolders = planned.plan->newFolderNames().size();
    }
    return ImportRead::Read;
}

bool MenuStore::planImport(OutlineImport& import, PlannedImport& planned) {
    if (!planned.treeUnread.empty())
        return refuse("Cannot read the menu tree " + menuTreePath + planned.treeUnread +
                      ", nothing changed.");
    OutlinePlan& plan = *planned.plan;
    for (const std::string& folder : plan.changedSince())
        import.changedSince.push_back("'" + MenuOutline::shown(catalogues(), folder).name + "' (" + folder +
                                      ")");
    if (!import.force && !plan.hasSources())
        return refuse("The outline does not say what it was made from (its \"# made from\" lines), nothing "
                      "changed.",
                      Refusal::Stale);
    if (!import.force && !import.changedSince.empty()) {
        std::string folders;
        for (const std::string& folder : import.changedSince)
            folders += (folders.empty() ? "" : ", ") + folder;
        return refuse("The menu changed since the outline was made, in " + folders + "; nothing changed.",
                      Refusal::Stale);
    }
    if (!plan.make(import.problems))
        return refuse(outlineRefusal(import));
    import.changes = plan.changes();
    return true;
}

StoreResult MenuStore::importOutline(std::istream& in, OutlineImport& import) {
    // Read whole, as a stream can be read only once and a plan may have to be made again.
    const std::string text = readAll(in);
    if (in.bad()) {
        clearRefusal();
        import.changes.clear();
        import.problems.clear();
        import.changedSince.clear();
        return outcome(false);
    }
    return importOutline(
        [&text](const std::function<void(std::istream&)>& read) {
            readStringStream(text, read);
            return true;
        },
        import);
}

StoreResult MenuStore::importOutline(const OutlineText& outline, OutlineImport& import) {
    return outcome(makeImport(outline, import));
}

bool MenuStore::makeImport(const OutlineText& outline, OutlineImport& import) {
    clearRefusal();
    // Worked out before the writers' lock, on the files as they are: the read and the plan, most of an
    // import's work, keep no other writer waiting, and an outline that changes nothing never takes the
    // lock. A dry run of one that changes something goes on under it as the change would, so that it is
    // refused as the change would be.
    refreshCatalogues();
    auto planned = std::make_unique<PlannedImport>();
    switch (readImport(outline, import, *planned)) {
    case ImportRead::Unread:
        return false;
    case ImportRead::Refused:
        return refuse(outlineRefusal(import));
    case ImportRead::Read:
        break;
    }
    // As for newFolder, the identifiers come before the lock: uuidgen need not run while it is held.
    std::vector<std::string> newIds;
    while (newIds.size() < planned->newFolders) {
        // A dry run writes no folder, so it takes none.
        newIds.push_back(import.dryRun ? folderrecord::dryRunId(newIds.size()) : folderrecord::freshId());
        if (!isCanonicalUuid(newIds.back()))
            return refuse("uuidgen gave no identifier, nothing changed.");
    }
    if (!planImport(import, *planned))
        return false;
    if (planned->plan->counts().total() == 0)
        return true;
    MenuChange change(changeContext(), import.dryRun);
    if (!change.held())
        return false;
    // Another writer may have changed the files between the read and the lock; the plan then says
    // what to do to files that are gone, so it is made again, under the lock, on the ones there now,
    // from the outline read once more.
    if (!planned->files.stillThere(*this)) {
        const std::uint64_t fingerprint = planned->fingerprint;
        planned.reset(); // the old tree goes before the new one is read: the two need not both fit
        planned = std::make_unique<PlannedImport>();
        ImportRead again = readImport(outline, import, *planned);
        if (again == ImportRead::Unread)
            return false;
        // Another outline is no plan made again but another import, which was not asked for.
        if (planned->fingerprint != fingerprint) {
            import.problems.clear();
            return refuse("The outline changed while it was imported, nothing changed.");
        }
        if (again == ImportRead::Refused)
            return refuse(outlineRefusal(import));
        if (!planImport(import, *planned))
            return false;
        if (planned->plan->counts().total() == 0)
            return true;
    }
    const OutlinePlan& plan = *planned->plan;
    const std::vector<std::string> names = plan.newFolderNames();
    if (!names.empty() && !appendFolderRecords(change, newIds, names))
        return false;
    OutlineEdits edits = plan.edits(newIds);
    const OutlinePlan::Counts counts = plan.counts();
    // The rewrite needs the edits alone: the tree read for the plan goes before the tree is read again.
    planned.reset();
    RewriteStep step{"Importing " + counted(counts.total(), "change", "changes"),
                     [&edits](std::istream& from, std::ostream& to, std::string&) {
                         return outlinePass(from, to, edits);
                     }};
    if (!change.rewriteTree({step}) || !change.commit("import outline (" + summary(counts) + ")"))
        return false;
    if (!names.empty() && !import.dryRun)
        userRegistry->load();
    return true;
}
