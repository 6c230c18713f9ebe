#include "menustore.h"

#include "check/menurepair.h"
#include "durable/filestate.h"
#include "durable/readfile.h"
#include "durable/storelog.h"
#include "durable/treerewrite.h"
#include "format/treepasses.h"
#include "menuchange.h"
#include "plannedfiles.h"

#include <istream>

// A repair worked out on the files as they were read: the plan, the edits that make its mends, how
// many of its lines change something, and the files it was made on.
struct PlannedRepair {
    std::unique_ptr<MenuRepair> repair;
    TreeEdits edits;
    std::size_t changes = 0;
    PlannedFiles files;
};

bool MenuStore::planRepair(const std::string& into, std::vector<RepairMend>& mends, PlannedRepair& planned) {
    mends.clear();
    // The graph is made from the catalogues as they are now: one made before another writer's change
    // would not know a folder it made, and would take it for unknown; that change makes the files
    // another writer's, and the plan is made again.
    planned.repair = std::make_unique<MenuRepair>(catalogues(), into);
    MenuRepair& repair = *planned.repair;
    safefile::FileState read;
    safefile::ReadResult result = safefile::readFile(
        menuTreePath, [&repair](std::istream& in) { repair.readTree(in); }, read);
    if (result != safefile::ReadResult::Read)
        return refuse("Cannot read the menu tree " + menuTreePath + safefile::unreadReason(result) +
                      ", nothing repaired.");
    planned.files = PlannedFiles(*this, read);
    std::string why;
    if (!repair.plan(mends, planned.edits, why))
        return refuse(why);
    for (const RepairMend& mend : mends)
        planned.changes += mend.action != "kept";
    return true;
}

namespace {

// Gives the caller the repair that was planned, for its graph, when it asks for it.
bool handOver(PlannedRepair& plan, std::unique_ptr<MenuRepair>* planned) {
    if (planned)
        *planned = std::move(plan.repair);
    return true;
}

} // namespace

bool MenuStore::planRepairChecked(const std::string& into, bool force, std::vector<RepairMend>& mends,
                                  PlannedRepair& planned) {
    // Without a catalogue its folders look unknown and its applications lost: the mends would put
    // them back a second time.
    return (force || cataloguesRead("nothing repaired")) && planRepair(into, mends, planned);
}

StoreResult MenuStore::repair(const std::string& into, bool dry, std::vector<RepairMend>& mends,
                              std::unique_ptr<MenuRepair>* planned, bool force) {
    return outcome(makeRepair(into, dry, mends, planned, force));
}

bool MenuStore::makeRepair(const std::string& into, bool dry, std::vector<RepairMend>& mends,
                           std::unique_ptr<MenuRepair>* planned, bool force) {
    clearRefusal();
    // Worked out before the writers' lock, as an import is: the read and the plan keep no other writer
    // waiting, and a repair that mends nothing never takes the lock. A dry run of one that mends
    // something goes on under it as the repair would, so that it is refused as the repair would be.
    refreshCatalogues();
    auto plan = std::make_unique<PlannedRepair>();
    if (!planRepairChecked(into, force, mends, *plan))
        return false;
    if (plan->changes == 0)
        return handOver(*plan, planned);
    MenuChange change(changeContext(), dry);
    if (!change.held())
        return false;
    // Another writer may have changed the files between the read and the lock; the plan then mends
    // files that are gone, so it is made again, under the lock, on the ones there now.
    if (!plan->files.stillThere(*this)) {
        plan.reset(); // the old graph goes before the new one is made: the two need not both fit
        plan = std::make_unique<PlannedRepair>();
        if (!planRepairChecked(into, force, mends, *plan))
            return false;
        if (plan->changes == 0)
            return handOver(*plan, planned);
    }
    const std::size_t changes = plan->changes;
    const TreeEdits& edits = plan->edits;
    RewriteStep step = refusingStep("Repairing " + std::to_string(changes) + " findings",
                                    [&edits](std::istream& in, std::ostream& out, PassRefusal& refused) {
                                        return repairPass(in, out, edits, refused);
                                    });
    // A dry run says what the rewrite would write from the plan and the tree's line count, both from
    // the read the plan was made on: the files are still the ones it read (or it was made again on
    // them), so the tree need not be read a second time, and the pass refuses nothing on it.
    step.trial = [&edits](std::istream&, std::string&) { return repairPassLines(edits); };
    handOver(*plan, planned);
    return change.rewriteTree({step}) &&
           change.commit("repair " + std::to_string(changes) + (changes == 1 ? " finding" : " findings"));
}
