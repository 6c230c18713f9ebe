/*
 * Shows what one version changed in the menu. The store fills a report, which goes out either as
 * one JSON document or as a heading followed by a line per change. Both forms take their word for
 * the kind of change from the same function, so a new kind must be handled there and in the line
 * builder's switch.
 */
#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "menustore.h"

#include <ostream>

namespace {

// These words are output in JSON too, as the value of "kind", so changing one changes what scripts
// read.
const char* kindWord(VersionChange::Kind kind) {
    switch (kind) {
    case VersionChange::Kind::Moved:
        return "moved";
    case VersionChange::Kind::Added:
        return "added";
    case VersionChange::Kind::Removed:
        return "removed";
    case VersionChange::Kind::MadeFolder:
        return "made folder";
    case VersionChange::Kind::RenamedFolder:
        return "renamed folder";
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new kind lacks its case.
    return "";
}

nlohmann::json folderJson(const std::string& id, const std::string& name) {
    return {{"id", clijson::text(id)}, {"name", clijson::text(name)}};
}

// Optional keys are left out rather than written empty: "oldName" appears for a renamed folder
// only, "from" and "to" when the change has that side.
nlohmann::json changeJson(const VersionChange& change) {
    nlohmann::json item = {{"kind", kindWord(change.kind)},
                           {"id", clijson::text(change.item)},
                           {"name", clijson::text(change.name)}};
    if (change.kind == VersionChange::Kind::RenamedFolder)
        item["oldName"] = clijson::text(change.oldName);
    if (!change.from.empty())
        item["from"] = folderJson(change.from, change.fromName);
    // A position counts within the destination folder, so it is written only together with "to".
    if (!change.to.empty()) {
        item["to"] = folderJson(change.to, change.toName);
        item["position"] = change.position;
    }
    return item;
}

// One change of a version as a line a person reads ("moved Clock from Main Menu to Games").
std::string changeLine(const CliContext& context, const VersionChange& change) {
    auto shown = [&context](std::string_view bytes) { return context.shown(bytes); };
    std::string line = std::string(kindWord(change.kind)) + " " + shown(change.name);
    switch (change.kind) {
    case VersionChange::Kind::Moved:
        // With the same folder on both sides the position is what changed: an item moved inside
        // Games to place 2 reads "moved Clock within Games to position 2".
        if (change.from == change.to)
            return line + " within " + shown(change.toName) + " to position " +
                   std::to_string(change.position);
        return line + " from " + shown(change.fromName) + " to " + shown(change.toName);
    case VersionChange::Kind::Added:
        return line + " to " + shown(change.toName);
    case VersionChange::Kind::Removed:
        return line + " from " + shown(change.fromName);
    case VersionChange::Kind::MadeFolder:
        // An empty destination means there is no parent to name, so the line ends after the
        // folder's name.
        return change.to.empty() ? line : line + " in " + shown(change.toName);
    case VersionChange::Kind::RenamedFolder:
        // Starts again from the kind word, because the line built above already holds the new name
        // and the old one has to come first: "renamed folder 'Old' to 'New'".
        return std::string(kindWord(change.kind)) + " '" + shown(change.oldName) + "' to '" +
               shown(change.name) + "'";
    }
    return line;
}

} // namespace

int command::show(CliContext& context) {
    const CliArguments& args = context.args;
    MenuStore::VersionReport report;
    std::string why;
    if (!context.store->versionReport(args.version, report, why))
        return context.failed(why);
    const std::string number = std::to_string(report.version.number);
    // The verb follows the text: "A and B" contains " and " and takes "were", a single name takes
    // "was". The notice goes to the error stream, which keeps the JSON on the output stream
    // parseable.
    if (!report.changedSince.empty())
        context.err << "velmora-cli: " << report.changedSince
                    << (report.changedSince.find(" and ") == std::string::npos ? " was" : " were")
                    << " changed since version " << number
                    << " by another program, and what it did is shown too\n";
    if (args.json) {
        nlohmann::json changes = nlohmann::json::array();
        for (const VersionChange& change : report.changes)
            changes.push_back(changeJson(change));
        nlohmann::json document = {{"number", report.version.number},
                                   {"change", clijson::text(report.version.change)},
                                   {"changes", changes}};
        // A number of 0 or less means this version takes back no other, and the key is omitted.
        if (report.version.undoes > 0)
            document["undoes"] = report.version.undoes;
        if (!report.changedSince.empty())
            document["changedSince"] = report.changedSince;
        clijson::print(context.out, document);
        return 0;
    }
    context.out << "version " << number << ": " << context.shown(report.version.change) << '\n';
    for (const VersionChange& change : report.changes)
        context.out << "  " << changeLine(context, change) << '\n';
    // Says so outright, as a heading with nothing below it could pass for cut-off output.
    if (report.changes.empty())
        context.out << "  no item or folder of the menu changed\n";
    return 0;
}
