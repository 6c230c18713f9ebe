#include "check/findingkinds.h"
#include "check/menucheck.h"
#include "clijson.h"
#include "format/menuwalk.h"
#include "format/treesections.h"
#include "menustore.h"
#include "velmoracli.h"

#include <ctime>
#include <ostream>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

// One line of the tree: an entry at its depth below the root; a folder met before is not opened again.
struct TreeLine {
    std::size_t depth;
    RegistryEntry entry;
    bool shownAbove = false;
};

// The tree from the root as the menu walk meets it, the root first.
std::vector<TreeLine> treeLines(const MenuCatalogues& catalogues,
                                const std::unordered_map<std::string, std::vector<std::string>>& itemsOf) {
    std::vector<TreeLine> lines{{0, MenuCatalogues::rootEntry(), false}};
    RegistryEntry entry; // of the item the walk is at: isFolder looks it up, visit uses it
    menuwalk::walk(
        rootFolder,
        [&itemsOf](const std::string& folder) {
            auto found = itemsOf.find(folder);
            return found == itemsOf.end() ? std::vector<std::string>() : found->second;
        },
        [&](const std::string& id) {
            entry = {id, noDataName, 0};
            catalogues.listingEntry(id, entry);
            return entry.isFolder();
        },
        [&](const menuwalk::Step& step) {
            lines.push_back({step.depth, entry, step.again});
        });
    return lines;
}

std::string timeText(std::time_t when, bool utc, const char* format) {
    std::tm parts{};
    if (utc)
        gmtime_r(&when, &parts);
    else
        localtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

} // namespace

int VelmoraCli::folders(const CliArguments& args) {
    if (int status = treeUnreadable())
        return status;
    if (int status = notAFolder(args.folder))
        return status;
    std::vector<RegistryEntry> found;
    int count = 0;
    store_->listFolders(args.folder, found, count);
    nlohmann::json list = nlohmann::json::array();
    for (const RegistryEntry& entry : found) {
        if (args.json)
            list.push_back({{"id", clijson::text(entry.uuid)}, {"name", clijson::text(entry.name)}});
        else
            out_ << shown(entry.uuid) << '\t' << shown(entry.name) << '\n';
    }
    if (args.json)
        clijson::print(out_, list);
    return 0;
}

int VelmoraCli::items(const CliArguments& args) {
    if (int status = treeUnreadable())
        return status;
    if (int status = notAFolder(args.folder))
        return status;
    std::vector<RegistryEntry> entries;
    int count = 0;
    store_->listItems(args.folder, entries, count);
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (args.json) {
            nlohmann::json item = clijson::entry(entries[i]);
            item["position"] = i;
            list.push_back(item);
        } else {
            out_ << i << '\t' << shown(entries[i].uuid) << '\t' << entries[i].type << '\t'
                 << shown(entries[i].name) << '\n';
        }
    }
    if (args.json)
        clijson::print(out_, list);
    return 0;
}

int VelmoraCli::apps(const CliArguments& args) {
    const MenuStore::CatalogueSource* source = MenuStore::catalogueSource(args.catalogue);
    const AppRegistry& registry = source ? store_->catalogueOf(*source) : *store_->userRegistry;
    nlohmann::json list = nlohmann::json::array();
    for (RegistryRecordView entry : registry.entries) {
        if (args.json)
            list.push_back(clijson::entry(entry.entry()));
        else
            out_ << shown(entry.uuid) << '\t' << entry.type << '\t' << shown(entry.name) << '\n';
    }
    if (args.json)
        clijson::print(out_, list);
    return 0;
}

int VelmoraCli::tree(const CliArguments& args) {
    // One read of the file for the whole tree: asking the store folder by folder would read it again
    // for every folder, which on a large tree costs far more than the printing.
    std::unordered_map<std::string, std::vector<std::string>> itemsOf;
    if (int status =
            readSections([&itemsOf](const TreeSection& section) { itemsOf[section.folder] = section.items; }))
        return status;
    // As lines with their depth, in JSON too: a nested document as deep as a broken tree can be would
    // be more than a JSON reader's stack takes.
    nlohmann::json list = nlohmann::json::array();
    for (const TreeLine& line : treeLines(store_->catalogues(), itemsOf)) {
        if (args.json) {
            nlohmann::json item = clijson::entry(line.entry);
            item["depth"] = line.depth;
            if (line.shownAbove)
                item["shownAbove"] = true;
            list.push_back(item);
            continue;
        }
        out_ << std::string(2 * line.depth, ' ') << shown(line.entry.name);
        if (line.entry.isFolder())
            out_ << (line.shownAbove ? "/ (shown above)" : "/");
        out_ << '\n';
    }
    if (args.json)
        clijson::print(out_, list);
    return 0;
}

int VelmoraCli::check(const CliArguments& args) {
    // What the next change will leave alone in the history is said here too: check is where a user
    // looks first.
    for (const std::string& line : store_->distrustedChanges())
        err_ << "velmora-cli: " << line << '\n';
    // The tree goes into the check folder by folder, so only the identifiers are kept, once each.
    MenuCheck check(store_->catalogues());
    for (const CatalogueProblem& problem : store_->catalogueProblems())
        check.addUnreadable(problem);
    if (int status = readSections([&check](const TreeSection& section) { check.addSection(section); }))
        return status;
    std::vector<CheckFinding> found = check.findings();
    bool faults = false;
    nlohmann::json list = nlohmann::json::array();
    for (const CheckFinding& finding : found) {
        faults = faults || findingkind::isFault(finding.kind);
        if (args.json)
            list.push_back(clijson::finding(check.graph(), finding));
        else
            out_ << finding.kind << '\t' << fieldsOf(check.graph(), finding, fieldText()) << '\n';
    }
    if (args.json)
        clijson::print(out_, list);
    return faults ? 1 : 0;
}

int VelmoraCli::history(const CliArguments& args) {
    std::vector<MenuVersion> versions;
    std::vector<std::string> skipped;
    std::string why;
    if (!store_->versions.list(versions, why, &skipped))
        return failed(why);
    for (const std::string& line : skipped)
        err_ << "velmora-cli: " << line << '\n';
    for (const std::string& line : store_->distrustedChanges())
        err_ << "velmora-cli: " << line << '\n';
    const std::set<long> undone = MenuVersions::takenBack(versions);
    nlohmann::json list = nlohmann::json::array();
    for (const MenuVersion& version : versions) {
        bool takenBack = undone.count(version.number) > 0;
        if (args.json) {
            nlohmann::json item = {{"number", version.number},
                                   {"time", timeText(version.when, true, "%Y-%m-%dT%H:%M:%SZ")},
                                   {"change", clijson::text(version.change)},
                                   {"undone", takenBack}};
            if (version.undoes > 0)
                item["undoes"] = version.undoes;
            list.push_back(item);
            continue;
        }
        out_ << version.number << '\t' << timeText(version.when, false, "%Y-%m-%d %H:%M:%S") << '\t'
             << shown(version.change) << (takenBack ? "\t(undone)" : "") << '\n';
    }
    if (args.json)
        clijson::print(out_, list);
    return 0;
}

int VelmoraCli::paths(const CliArguments& args) {
    const PhoneLayout& phone = store_->layout;
    struct InUse {
        const char* name;
        std::string path;
        bool folder;
    };
    // The phone's files in the order paths has always listed them, InstalledDB before SysRegistry.
    const std::vector<MenuStore::PhoneFile> files = store_->phoneFiles();
    std::vector<InUse> inUse;
    for (const char* name : {phonefile::kMenuTree, phonefile::kUserRegistry, phonefile::kInstalledDB,
                             phonefile::kSysRegistry, phonefile::kCardRegistry}) {
        for (const MenuStore::PhoneFile& file : files) {
            if (std::string(file.name) == name)
                inUse.push_back({file.name, file.path, false});
        }
    }
    inUse.push_back({"temp", phone.tempDir.path, true});
    inUse.push_back({"history", store_->versions.dir(), true});
    nlohmann::json list = nlohmann::json::array();
    for (const InUse& place : inUse) {
        bool exists =
            place.folder ? PhoneLayout::folderExists(place.path) : PhoneLayout::fileIsThere(place.path);
        if (args.json)
            list.push_back({{"name", place.name}, {"path", clijson::text(place.path)}, {"exists", exists}});
        else
            out_ << place.name << '\t' << place.path << '\t' << (exists ? "exists" : "missing") << '\n';
    }
    if (args.json)
        clijson::print(out_, list);
    return 0;
}
