#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "menutreelines.h"

#include <charconv>
#include <ostream>

namespace {

void appendNumber(std::string& text, long long number) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    (void)error; // 24 digits hold any long long
    text.append(digits, end);
}

// The line as plain output prints it: the name indented two blanks a level, a folder's with a slash.
void appendPlainLine(const CliContext& context, std::string& text, const MenuTreeLine& line) {
    text.append(2 * line.depth, ' ');
    context.appendShown(text, line.name);
    if (line.isFolder())
        text += line.shownAbove ? "/ (shown above)" : "/";
    text += '\n';
}

// The line as an element of the JSON list, laid out as the library dumps the list indented by two:
// an object's members in the order of their names, each on its own line, "shownAbove" only when true.
void appendJsonLine(std::string& text, const MenuTreeLine& line, bool first) {
    text += first ? "[\n  {\n    \"depth\": " : ",\n  {\n    \"depth\": ";
    appendNumber(text, static_cast<long long>(line.depth));
    text += ",\n    \"id\": ";
    clijson::appendText(text, line.id);
    text += ",\n    \"name\": ";
    clijson::appendText(text, line.name);
    if (line.shownAbove)
        text += ",\n    \"shownAbove\": true";
    text += ",\n    \"type\": ";
    appendNumber(text, line.type);
    text += "\n  }";
}

} // namespace

int command::tree(CliContext& context) {
    const bool json = context.args.json;
    // As lines with their depth, in JSON too: a nested document as deep as a broken tree can be would
    // be more than a JSON reader's stack takes. The lines gather in one buffer written out in large
    // pieces: a write per line would cost more than making the line, and a document of a million
    // elements more than the lines themselves.
    constexpr std::size_t kFlushAt = 1 << 20;
    std::string text;
    bool any = false;
    std::string why;
    bool walked = walkMenuTree(
        *context.store,
        [&](const MenuTreeLine& line) {
            if (json)
                appendJsonLine(text, line, !any);
            else
                appendPlainLine(context, text, line);
            any = true;
            if (text.size() >= kFlushAt) {
                context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
                text.clear();
            }
        },
        why);
    if (!walked)
        return context.failed(why);
    if (json)
        text += any ? "\n]\n" : "[]\n";
    context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}
