#include "menustore.h"

#include "check/menurepair.h"
#include "durable/safefile.h"
#include "durable/storelog.h"
#include "durable/treerewrite.h"
#include "format/treepasses.h"
#include "format/treesections.h"
#include "menuchange.h"

#include <istream>

bool MenuStore::repair(const std::string& into, bool dry, std::vector<RepairMend>& mends,
                       std::unique_ptr<MenuRepair>* planned, bool force) {
    clearRefusal();
    MenuChange change(changeContext(), dry);
    if (!change.held())
        return false;
    // Without a catalogue its folders look unknown and its applications lost: the mends would put
    // them back a second time.
    if (!force && !cataloguesRead("nothing repaired"))
        return false;
    // The graph is made only now, from the catalogues as they are under the lock: one made before the
    // wait would not know a folder another writer made meanwhile, and would take it for unknown.
    auto made = std::make_unique<MenuRepair>(catalogues(), into);
    MenuRepair& repair = *made;
    safefile::ReadResult read = safefile::readFile(menuTreePath, [&repair](std::istream& in) {
        readTreeSections(in, [&repair](const TreeSectionView& section) { repair.addSection(section); });
    });
    if (read != safefile::ReadResult::Read)
        return refuse("Cannot read the menu tree " + menuTreePath + safefile::unreadReason(read) +
                      ", nothing repaired.");
    TreeEdits edits;
    std::string why;
    if (!repair.plan(mends, edits, why))
        return refuse(why);
    if (planned)
        *planned = std::move(made);
    std::size_t changes = 0;
    for (const RepairMend& mend : mends)
        changes += mend.action != "kept";
    if (changes == 0)
        return true;
    RewriteStep step = refusingStep("Repairing " + std::to_string(changes) + " findings",
                                    [&edits](std::istream& in, std::ostream& out, PassRefusal& refused) {
                                        return repairPass(in, out, edits, refused);
                                    });
    return change.rewriteTree({step}) &&
           change.commit("repair " + std::to_string(changes) + (changes == 1 ? " finding" : " findings"));
}
