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
    std::optional<OutlinePlan> plan;
    PlannedFiles files;
};

bool MenuStore::planImport(const MenuOutline& outline, OutlineImport& import, PlannedImport& planned) {
    import.changes.clear();
    import.problems.clear();
    import.changedSince.clear();
    safefile::FileState read;
    if (std::string why = readTree(menuTreePath, planned.tree, read); !why.empty())
        return refuse("Cannot read the menu tree " + menuTreePath + why + ", nothing changed.");
    planned.files = PlannedFiles(*this, read);
    OutlinePlan& plan = planned.plan.emplace(catalogues(), planned.tree, outline);
    for (const std::string& folder : plan.changedSince())
        import.changedSince.push_back("'" + MenuOutline::shown(catalogues(), folder).name + "' (" + folder +
                                      ")");
    if (!import.force && !outline.hasSources)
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
    return outcome(makeImport(in, import));
}

bool MenuStore::makeImport(std::istream& in, OutlineImport& import) {
    clearRefusal();
    import.changes.clear();
    import.problems.clear();
    import.changedSince.clear();
    MenuOutline outline;
    bool readable = outline.read(in, import.problems);
    // A stream left bad was cut short by a read error: what it gave is no whole outline, and whoever
    // handed it over knows why and says so. Nothing is planned, logged or changed.
    if (in.bad()) {
        import.problems.clear();
        return false;
    }
    if (!readable)
        return refuse(outlineRefusal(import));

    // As for newFolder, the identifiers come before the lock: uuidgen need not run while it is held.
    std::vector<std::string> newIds;
    for (const MenuOutline::Line& line : outline.lines) {
        // A dry run writes no folder, so it takes none.
        if (line.kind != MenuOutline::Line::Kind::NewFolder)
            continue;
        newIds.push_back(import.dryRun ? folderrecord::dryRunId(newIds.size()) : folderrecord::freshId());
        if (!isCanonicalUuid(newIds.back()))
            return refuse("uuidgen gave no identifier, nothing changed.");
    }
    // Worked out before the writers' lock, on the files as they are: the read and the plan, most of an
    // import's work, keep no other writer waiting, and an outline that changes nothing never takes the
    // lock. A dry run of one that changes something goes on under it as the change would, so that it is
    // refused as the change would be.
    refreshCatalogues();
    auto planned = std::make_unique<PlannedImport>();
    if (!planImport(outline, import, *planned))
        return false;
    if (planned->plan->counts().total() == 0)
        return true;
    MenuChange change(changeContext(), import.dryRun);
    if (!change.held())
        return false;
    // Another writer may have changed the files between the read and the lock; the plan then says
    // what to do to files that are gone, so it is made again, under the lock, on the ones there now.
    if (!planned->files.stillThere(*this)) {
        planned.reset(); // the old tree goes before the new one is read: the two need not both fit
        planned = std::make_unique<PlannedImport>();
        if (!planImport(outline, import, *planned))
            return false;
        if (planned->plan->counts().total() == 0)
            return true;
    }
    const OutlinePlan& plan = *planned->plan;

    std::vector<std::string> names = plan.newFolderNames();
    if (!names.empty() && !appendFolderRecords(change, newIds, names))
        return false;
    OutlineEdits edits = plan.edits(newIds);
    RewriteStep step{"Importing " + counted(plan.counts().total(), "change", "changes"),
                     [&edits](std::istream& from, std::ostream& to, std::string&) {
                         return outlinePass(from, to, edits);
                     }};
    if (!change.rewriteTree({step}) || !change.commit("import outline (" + summary(plan.counts()) + ")"))
        return false;
    if (!names.empty() && !import.dryRun)
        userRegistry->load();
    return true;
}
