#include "menustore.h"

#include "durable/safefile.h"
#include "durable/storelog.h"
#include "durable/treerewrite.h"
#include "format/folderrecord.h"
#include "format/identifier.h"
#include "format/outlinepass.h"
#include "format/treesnapshot.h"
#include "menuchange.h"
#include "menuoutline.h"
#include "outlineimport.h"
#include "outlineplan.h"

#include <istream>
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

} // namespace

bool MenuStore::writeOutline(std::ostream& out) {
    clearRefusal();
    TreeSnapshot tree;
    if (std::string why = readTree(menuTreePath, tree); !why.empty())
        return refuse("Cannot read the menu tree " + menuTreePath + why + ", no outline written.");
    MenuOutline::of(tree, *this).write(out);
    return true;
}

bool MenuStore::importOutline(std::istream& in, OutlineImport& import) {
    clearRefusal();
    import.changes.clear();
    import.problems.clear();
    import.changedSince.clear();
    auto refused = [&]() {
        std::size_t all = import.problems.size();
        if (all > kProblemsShown) {
            import.problems.resize(kProblemsShown);
            import.problems.push_back("... and " + counted(all - kProblemsShown, "problem", "problems") +
                                      " more");
        }
        return refuse("The outline was refused (" + counted(all, "problem", "problems") +
                      "), nothing changed.");
    };
    MenuOutline outline;
    if (!outline.read(in, import.problems))
        return refused();

    // As for newFolder, the identifiers come before the lock: uuidgen need not run while it is held.
    std::vector<std::string> newIds;
    for (const MenuOutline::Line& line : outline.lines) {
        if (line.kind != MenuOutline::Line::Kind::NewFolder || import.dryRun)
            continue;
        newIds.push_back(folderrecord::freshId());
        if (!isCanonicalUuid(newIds.back()))
            return refuse("uuidgen gave no identifier, nothing changed.");
    }
    // A dry run changes nothing, so it needs no lock; it is planned on the files as they are now all
    // the same.
    std::optional<MenuChange> change;
    if (import.dryRun)
        refreshCatalogues();
    else if (!change.emplace(*this).held())
        return false;
    TreeSnapshot tree;
    if (std::string why = readTree(menuTreePath, tree); !why.empty())
        return refuse("Cannot read the menu tree " + menuTreePath + why + ", nothing changed.");
    OutlinePlan plan(*this, tree, outline);
    for (const std::string& folder : plan.changedSince())
        import.changedSince.push_back("'" + MenuOutline::shown(*this, folder).name + "' (" + folder + ")");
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
        return refused();
    import.changes = plan.changes();
    if (import.dryRun || plan.counts().total() == 0)
        return true;

    // The new folders' records are appended in place, as newFolder appends one; the change takes them
    // back when the tree does not land.
    std::vector<std::string> names = plan.newFolderNames();
    std::string records;
    for (std::size_t k = 0; k < names.size(); ++k) {
        storeLog() << "Creating folder " << names[k] << '\n';
        records += folderrecord::text(newIds[k], names[k]);
    }
    if (!records.empty() && !change->append(phonefile::kUserRegistry, records))
        return false;
    OutlineEdits edits = plan.edits(newIds);
    RewriteStep step{"Importing " + counted(plan.counts().total(), "change", "changes"),
                     [&edits](std::istream& from, std::ostream& to, std::string&) {
                         return outlinePass(from, to, edits);
                     }};
    if (!change->rewriteTree({step}) || !change->commit("import outline (" + summary(plan.counts()) + ")"))
        return false;
    if (!names.empty())
        userRegistry->load();
    return true;
}
