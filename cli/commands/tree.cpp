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
    // The lines gather in one buffer written out in large pieces: a write per line would cost more
    // than making the line.
    constexpr std::size_t kFlushAt = 1 << 20;
    std::string text;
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
            text.append(2 * line.depth, ' ');
            context.appendShown(text, line.name);
            if (line.isFolder())
                text += line.shownAbove ? "/ (shown above)" : "/";
            text += '\n';
            if (text.size() >= kFlushAt) {
                context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
                text.clear();
            }
        },
        why);
    if (!walked)
        return context.failed(why);
    context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (json)
        clijson::print(context.out, list);
    return 0;
}
