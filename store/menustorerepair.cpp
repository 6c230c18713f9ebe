#include "menustore.h"

#include "menurepair.h"
#include "safefile.h"
#include "storelog.h"
#include "treepasses.h"
#include "treerewrite.h"
#include "treesections.h"

#include <istream>

bool MenuStore::repair(MenuRepair& repair, bool dryRun, std::vector<RepairMend>& mends) {
    clearRefusal();
    WriterLock lock;
    if (!dryRun && !beginChange(lock))
        return false;
    safefile::ReadResult read = safefile::readFile(menuTreePath, [&repair](std::istream& in) {
        readTreeSections(in, [&repair](const TreeSection& section) { repair.addSection(section); });
    });
    if (read != safefile::ReadResult::Read)
        return refuse("Cannot read the menu tree " + menuTreePath + ", nothing repaired.");
    TreeEdits edits;
    std::string why;
    if (!repair.plan(mends, edits, why))
        return refuse(why);
    std::size_t changes = 0;
    for (const RepairMend& mend : mends)
        changes += mend.action != "kept";
    if (dryRun || changes == 0)
        return true;
    RewriteStep step{"Repairing " + std::to_string(changes) + " findings",
                     [this, &edits](std::istream& in, std::ostream& out, std::string& refusal) {
                         PassRefusal refused;
                         std::uint64_t lines = repairPass(in, out, edits, refused);
                         if (refused)
                             refusal = refusalLine(refused);
                         return lines;
                     }};
    return commitChange("repair " + std::to_string(changes) + (changes == 1 ? " finding" : " findings"),
                        [&](long) { return rewrite({step}); });
}
