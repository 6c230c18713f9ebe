/*
 * Lists the versions the store keeps, marking those that were taken back, as lines or as one JSON
 * array. Entries the store skipped and changes it distrusts are reported before the list.
 */
#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "menustore.h"

#include <ctime>
#include <ostream>
#include <set>

namespace {

// The buffer holds 64 bytes with the ending null; both formats used here need about 20 characters,
// and a longer one must still fit.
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

int command::history(CliContext& context) {
    std::vector<MenuVersion> versions;
    std::vector<std::string> skipped;
    std::string why;
    if (!context.store->versions.list(versions, why, &skipped))
        return context.failed(why);
    for (const std::string& line : skipped)
        context.say(line);
    context.sayDistrustedChanges();
    // Worked out from the whole list before the loop, since whether a version was undone depends
    // on other versions.
    const std::set<long> undone = MenuVersions::takenBack(versions);
    nlohmann::json list = nlohmann::json::array();
    for (const MenuVersion& version : versions) {
        bool takenBack = undone.count(version.number) > 0;
        if (context.args.json) {
            // JSON gives the time in UTC, as the literal Z in the format states; the plain lines
            // give local time.
            nlohmann::json item = {{"number", version.number},
                                   {"time", timeText(version.when, true, "%Y-%m-%dT%H:%M:%SZ")},
                                   {"change", clijson::text(version.change)},
                                   {"undone", takenBack}};
            if (version.undoes > 0)
                item["undoes"] = version.undoes;
            list.push_back(item);
            continue;
        }
        context.out << version.number << '\t' << timeText(version.when, false, "%Y-%m-%d %H:%M:%S") << '\t'
                    << context.shown(version.change) << (takenBack ? "\t(undone)" : "") << '\n';
    }
    if (context.args.json)
        clijson::print(context.out, list);
    return 0;
}
