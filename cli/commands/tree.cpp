#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "menutreelines.h"

#include <ostream>

int command::tree(CliContext& context) {
    const bool json = context.args.json;
    // As lines with their depth, in JSON too: a nested document as deep as a broken tree can be would
    // be more than a JSON reader's stack takes.
    nlohmann::json list = nlohmann::json::array();
    std::string why;
    std::string indent; // made anew for each line, in the room of the last
    bool walked = walkMenuTree(
        *context.store,
        [&](const MenuTreeLine& line) {
            if (json) {
                nlohmann::json item =
                    clijson::entry({std::string(line.id), std::string(line.name), line.type});
                item["depth"] = line.depth;
                if (line.shownAbove)
                    item["shownAbove"] = true;
                list.push_back(item);
                return;
            }
            indent.assign(2 * line.depth, ' ');
            context.out << indent << context.shown(line.name);
            if (line.isFolder())
                context.out << (line.shownAbove ? "/ (shown above)" : "/");
            context.out << '\n';
        },
        why);
    if (!walked)
        return context.failed(why);
    if (json)
        clijson::print(context.out, list);
    return 0;
}
