#include "blockoutput.h"
#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "jsonlist.h"
#include "menutreelines.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

void appendNumber(BlockOutput& out, long long number) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    (void)error; // 24 digits hold any long long
    out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// The line as plain output prints it: the name indented two blanks a level, a folder's with a slash.
// Made in place, as a line on a large tree costs little more than its bytes.
void appendPlainLine(const CliContext& context, BlockOutput& out, const MenuTreeLine& line) {
    std::string decoded;
    std::string_view name = line.name;
    if (!context.shownAsTheyAre(name)) {
        decoded = context.shown(name);
        name = decoded;
    }
    const std::string_view mark = !line.isFolder() ? "" : line.shownAbove ? "/ (shown above)" : "/";
    const std::size_t indent = 2 * line.depth;
    char* at = out.room(indent + name.size() + mark.size() + 1);
    std::memset(at, ' ', indent);
    at += indent;
    if (!name.empty()) // an empty view may point nowhere
        std::memcpy(at, name.data(), name.size());
    at += name.size();
    std::memcpy(at, mark.data(), mark.size());
    at[mark.size()] = '\n';
}

// The line as an element of the JSON list, laid out as the library dumps the list indented by two:
// an object's members in the order of their names, each on its own line, "shownAbove" only when true.
void appendJsonLine(BlockOutput& out, const MenuTreeLine& line, bool first) {
    out.append(JsonList::before(first));
    out.append("  {\n    \"depth\": ");
    appendNumber(out, static_cast<long long>(line.depth));
    out.append(",\n    \"id\": ");
    clijson::appendText(out, line.id);
    out.append(",\n    \"name\": ");
    clijson::appendText(out, line.name);
    if (line.shownAbove)
        out.append(",\n    \"shownAbove\": true");
    out.append(",\n    \"type\": ");
    appendNumber(out, line.type);
    out.append("\n  }");
}

} // namespace

int command::tree(CliContext& context) {
    const bool json = context.args.json;
    // As lines with their depth, in JSON too: a nested document as deep as a broken tree can be would
    // be more than a JSON reader's stack takes, and a document of a million elements costs more than
    // the lines themselves.
    BlockOutput out(context.out);
    bool any = false;
    std::string why;
    bool walked = walkMenuTree(
        *context.store,
        [&](const MenuTreeLine& line) {
            if (json)
                appendJsonLine(out, line, !any);
            else
                appendPlainLine(context, out, line);
            any = true;
        },
        why);
    if (!walked)
        return context.failed(why);
    if (json)
        out.append(JsonList::end(any));
    out.flush();
    return 0;
}
