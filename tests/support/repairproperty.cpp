#include "repairproperty.h"

#include "check/findingkinds.h"
#include "check/menucheck.h"
#include "check/menurepair.h"
#include "durable/storelog.h"
#include "format/itemlinewalk.h"
#include "format/sectionline.h"
#include "format/treesections.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace repairproperty {

namespace {

std::string id(char c, int n) {
    std::string text = std::string(8, c) + "-0000-4000-8000-00000000000" + std::to_string(n);
    return text;
}

// Applications and folders in each catalogue, what needs no folder, and identifiers nobody knows.
const std::vector<std::string> kApps = {id('a', 1), id('a', 2), id('b', 1), id('c', 1), id('d', 1)};
const std::vector<std::string> kFolders = {id('f', 1), id('f', 2), id('f', 3), id('e', 1)};
const std::string kShortcut = id('5', 1), kLink = id('5', 2), kAutoRun = id('5', 3);
const std::string kOddId = "a1a1a1a1_0000_4000_8000_000000000001";
const std::vector<std::string> kUnknown = {id('9', 1), id('9', 2)};

std::vector<std::string> pool() {
    std::vector<std::string> all = kApps;
    all.insert(all.end(), kFolders.begin(), kFolders.end());
    all.insert(all.end(), {kShortcut, kLink, kAutoRun, kOddId, rootFolder});
    all.insert(all.end(), kUnknown.begin(), kUnknown.end());
    return all;
}

template <typename T> const T& oneOf(const std::vector<T>& choices, const Pick& pick) {
    return choices[pick(static_cast<unsigned>(choices.size()))];
}

// A piece as a phone or a person may write one: mostly a plain identifier, sometimes braced, with
// blanks inside or around, or something short.
std::string piece(const Pick& pick) {
    std::string text = oneOf(pool(), pick);
    switch (pick(10)) {
    case 0:
        return "{" + text + "}";
    case 1:
        return " " + text.substr(0, 8) + " " + text.substr(8) + "\t";
    case 2:
        return "x" + std::to_string(pick(3));
    default:
        return text;
    }
}

std::string itemLine(const Pick& pick) {
    static const std::vector<std::string> prefixes = {
        "Items = ", "Items = ", "Items = ", "Items=", "Items : ", "Items"};
    std::string line = oneOf(prefixes, pick);
    unsigned count = pick(6);
    for (unsigned k = 0; k < count; ++k)
        line += (k ? (pick(8) == 0 ? ";;" : ";") : "") + piece(pick);
    return line;
}

// What the property compares: a finding's kind and the identifiers it names, positions left out (a
// repair's are on the lines as they were).
std::string key(const MenuGraph& graph, const MenuFinding& finding) {
    auto idOf = [&graph](std::size_t node) {
        return node == MenuGraph::npos ? std::string("-") : std::string(graph.nodes()[node].id);
    };
    std::string text = std::string(finding.kind) + " " + idOf(finding.folder) + " " + idOf(finding.item);
    for (std::size_t folder : finding.folders)
        text += " " + idOf(folder);
    return text;
}

struct Repaired {
    bool ok = false;
    std::string error;
    std::string tree;
    std::set<std::string> kept;
    std::set<std::string> sectioned; // the folders a section was added for
    bool changed = false;
    std::string lines; // each mend's action and key
};

Repaired repairOnce(MenuStore& store, const PhoneRoot& phone, bool dry = false) {
    Repaired result;
    std::unique_ptr<MenuRepair> planned;
    std::vector<RepairMend> mends;
    // Forced: what a repair keeps when a catalogue is missing is part of the property.
    result.ok = store.repair(rootFolder, dry, mends, &planned, true).done;
    result.error = store.lastError;
    result.tree = phone.read(kMenuTreePath);
    for (const RepairMend& mend : mends) {
        result.lines.append(mend.action).append(" ").append(key(planned->graph(), mend)).append("\n");
        if (mend.action == "kept")
            result.kept.insert(key(planned->graph(), mend));
        else
            result.changed = true;
        if (mend.action == "added" && mend.kind == findingkind::kNoSection)
            result.sectioned.emplace(planned->graph().nodes()[mend.folder].id);
    }
    return result;
}

std::set<std::string> checked(MenuStore& store, const std::string& tree) {
    MenuCheck check(store.catalogues());
    std::istringstream in(tree);
    readTreeSections(in, [&check](const TreeSectionView& section) { check.addSection(section); });
    std::set<std::string> found;
    for (const CheckFinding& finding : check.findings())
        found.insert(key(check.graph(), finding));
    return found;
}

// A folder of folders that reads an item line another folder reads too, in the tree.
std::string sharing(const std::string& tree, const std::set<std::string>& folders) {
    ItemLineWalk walk;
    std::istringstream in(tree);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string>& readers = walk.take(line, sectionline::classify(line));
        for (const std::string& folder : readers) {
            if (readers.size() > 1 && folders.count(folder) > 0)
                return folder;
        }
    }
    return {};
}

std::string listed(const std::set<std::string>& keys) {
    std::string text;
    for (const std::string& k : keys)
        text += "\n  " + k;
    return text.empty() ? " (none)" : text;
}

} // namespace

void layCatalogues(const PhoneRoot& phone, bool card) {
    std::string sys = registryRecord(kApps[0], "Clock", 2) + registryRecord(kApps[1], "Camera", 2) +
                      registryRecord(kFolders[0], "Games", 1) + registryRecord(kFolders[1], "Tools", 1) +
                      registryRecord(kShortcut, "Camcorder", 4) + registryRecord(kLink, "Web page", 3) +
                      registryRecord(kAutoRun, "Message server", 2) + registryRecord(kOddId, "Odd one", 2) +
                      "[AutoRun]\nApps = " + kAutoRun + "\n";
    phone.write(kSysRegistryPath, sys);
    phone.write(kInstalledDBPath, registryRecord(kApps[2], "Notes", 2));
    phone.write(kUserRegistryPath,
                registryRecord(kFolders[2], "Extras", 1) + registryRecord(kFolders[3], "Archive", 1));
    if (card)
        phone.write(kCardRegistryPath, registryRecord(kApps[3], "Sudoku", 2));
    // kApps[4] is in no catalogue: on a card that is out, perhaps.
}

std::string randomTree(const Pick& pick) {
    std::vector<std::string> folders = kFolders;
    folders.insert(folders.end(), {rootFolder, rootFolder, kUnknown[0], kApps[0]});
    std::string tree;
    unsigned sections = pick(7);
    for (unsigned s = 0; s < sections; ++s) {
        tree += sectionline::headerLine(s == 0 && pick(4) != 0 ? rootFolder : oneOf(folders, pick)) + "\n";
        switch (pick(8)) {
        case 0:
            break; // a header with no item line of its own
        case 1:
            tree += "Name = stray\n" + itemLine(pick) + "\n";
            break;
        case 2:
            tree += itemLine(pick) + "\n" + itemLine(pick) + "\n"; // the second counts for nobody
            break;
        default:
            tree += itemLine(pick) + "\n";
            break;
        }
    }
    if (pick(4) == 0) {
        std::string crlf;
        for (char c : tree)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        tree = crlf;
    }
    if (!tree.empty() && pick(6) == 0)
        tree.pop_back(); // no line feed at the end
    return tree;
}

std::string check(MenuStore& store, const PhoneRoot& phone) {
    std::string before = phone.read(kMenuTreePath);
    // A dry run says what the repair then does, from its plan instead of a rewrite: the same mends,
    // the same refusal, the same log (its progress dots count the lines the rewrite writes).
    std::ostream& log = storeLog();
    std::ostringstream dryLog;
    setStoreLog(&dryLog);
    Repaired dry = repairOnce(store, phone, true);
    std::ostringstream realLog;
    setStoreLog(&realLog);
    Repaired first = repairOnce(store, phone);
    setStoreLog(&log);
    if (dry.ok != first.ok || dry.error != first.error || dry.lines != first.lines ||
        dryLog.str() != realLog.str())
        return "the dry run said\n" + dry.error + dry.lines + dryLog.str() + "\nbut the repair\n" +
               first.error + first.lines + realLog.str() + "\non\n" + before;
    if (!first.ok)
        return "the first repair failed: " + first.error;
    Repaired second = repairOnce(store, phone);
    if (!second.ok)
        return "the second repair failed: " + second.error;
    if (second.changed || second.tree != first.tree)
        return "a second repair changed the tree again:\n" + before + "\n-- after the first:\n" + first.tree +
               "\n-- after the second:\n" + second.tree;
    // A section added for a folder is that folder's alone: no header waiting at the end reads it too.
    if (std::string folder = sharing(first.tree, first.sectioned); !folder.empty())
        return "the section added for " + folder + " is read by another folder too:\n" + before +
               "\n-- repaired:\n" + first.tree;
    std::set<std::string> found = checked(store, first.tree);
    if (found != first.kept)
        return "after a repair, check finds" + listed(found) + "\nbut the repair kept" + listed(first.kept) +
               "\non\n" + before + "\n-- repaired:\n" + first.tree;
    return {};
}

} // namespace repairproperty
