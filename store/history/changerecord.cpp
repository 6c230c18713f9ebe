/*
 * Turns a ChangeRecord into "key value" lines and back. The helpers come in pairs that must stay
 * mirror images: escaped with unescaped, stateText with stateFrom, so a change to one half needs
 * the same change in the other. Reading has no error result: read gathers what it can, and its
 * caller learns from whole and isChange how far the record can be relied on. The file states in a
 * record are what recovery later compares with the files on disk.
 */
#include "changerecord.h"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <sstream>

namespace {

// Both text and read go by these words. Records on disk hold them too, and read passes over a key
// it does not know, so renaming one silently drops that line from older records.
constexpr const char* kWhen = "when";
constexpr const char* kChange = "change";
constexpr const char* kUndoes = "undoes";
constexpr const char* kPhone = "phone";
constexpr const char* kHolds = "holds";
constexpr const char* kReplace = "replace";
constexpr const char* kRemove = "remove";
constexpr const char* kAppend = "append";
constexpr const char* kAppended = "appended";
constexpr const char* kLeft = "left";
constexpr const char* kEnd = "end";
constexpr const char* kHoldsAll = "all";
constexpr const char* kHoldsReplaced = "replaced";
constexpr const char* kAbsent = "absent";
constexpr const char* kUnknownTime = "-";

// What a change is called may come from a folder name; keep it on its line.
std::string oneLine(const std::string& text) {
    // A line feed left in would begin a line of its own, which read could take for a key such as
    // "end". The blank put in its place is not turned back on reading, unlike what escaped does.
    std::string line = text;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

// The backslash is doubled so that the two cases stay apart: a line feed becomes \n, while a
// backslash followed by the letter n becomes \\n.
std::string escaped(const std::string& path) {
    std::string text;
    for (char c : path) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

std::string unescaped(const std::string& text) {
    std::string path;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Each pair is consumed from left to right, so \\n gives a backslash and an n, not a line
        // feed. A lone backslash at the very end is kept as it is.
        if (text[k] == '\\' && k + 1 < text.size()) {
            path += text[k + 1] == 'n' ? '\n' : text[k + 1];
            ++k;
        } else {
            path += text[k];
        }
    }
    return path;
}

std::string stateText(const safefile::FileState& state) {
    if (!state.exists)
        return kAbsent;
    // An unknown time still fills its place, as stateFrom insists on four fields.
    std::string time = state.modified == safefile::FileState::kUnknownTime ? std::string(kUnknownTime)
                                                                           : std::to_string(state.modified);
    return std::to_string(state.device) + " " + std::to_string(state.inode) + " " +
           std::to_string(state.size) + " " + time;
}

// A whole decimal number, nothing else.
bool numberFrom(const std::string& text, long long& value) {
    // The largest long long, 9223372036854775807, has 19 digits; strtoll gives that maximum for a
    // greater number of the same length. A sign or a blank is refused, and on failure value keeps
    // what it held.
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool stateFrom(const std::string& text, safefile::FileState& state) {
    // Cleared first, so "absent" is answered by the empty state and a line that fails leaves
    // nothing half filled in.
    state = {};
    if (text == kAbsent)
        return true;
    std::istringstream fields(text);
    std::string device, inode, size, time, extra;
    long long d = 0, i = 0, s = 0, t = safefile::FileState::kUnknownTime;
    // Reading a fifth field must fail, or the line is refused. For "-" the time is not parsed, and
    // t keeps the unknown time it began with.
    if (!(fields >> device >> inode >> size >> time) || (fields >> extra) || !numberFrom(device, d) ||
        !numberFrom(inode, i) || !numberFrom(size, s) || (time != kUnknownTime && !numberFrom(time, t)))
        return false;
    state.exists = true;
    state.device = static_cast<dev_t>(d);
    state.inode = static_cast<ino_t>(i);
    state.size = static_cast<off_t>(s);
    state.modified = t;
    return true;
}

// A replace's "DEVICE INODE PATH", or the path alone as older records have it (a path the store writes
// is absolute, so it cannot begin with a number).
bool freshFrom(const std::string& text, ChangeRecord::Target& target) {
    // Right for the form with the path alone; the longer form overwrites it below once its numbers
    // have parsed.
    target.fresh = unescaped(text);
    if (text.empty() || text[0] == '/')
        return !text.empty();
    // Just the first two blanks split the text, so the path may hold blanks itself. In "2049 140
    // /real/am/x" they are at 4 and 8, and the path starts at 9.
    std::size_t first = text.find(' '),
                second = first == std::string::npos ? first : text.find(' ', first + 1);
    long long device = 0, inode = 0;
    if (second == std::string::npos || !numberFrom(text.substr(0, first), device) ||
        !numberFrom(text.substr(first + 1, second - first - 1), inode) || second + 1 >= text.size())
        return false;
    target.fresh = unescaped(text.substr(second + 1));
    target.freshKnown = true;
    target.freshDevice = static_cast<dev_t>(device);
    target.freshInode = static_cast<ino_t>(inode);
    return true;
}

// "NAME rest": the name, and what follows its blank.
bool nameAndRest(const std::string& value, std::string& name, std::string& rest) {
    std::size_t blank = value.find(' ');
    // Without a blank, find gives npos and substr takes the whole value as the name, leaving rest
    // empty. That is the form a removal has.
    name = value.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : value.substr(blank + 1);
    return !name.empty();
}

} // namespace

// The pointer is into left, so it holds until that vector changes. The first entry wins if a name
// is there twice.
const ChangeRecord::Left* ChangeRecord::leftOf(const std::string& name) const {
    for (const Left& state : left) {
        if (state.name == name)
            return &state;
    }
    return nullptr;
}

const ChangeRecord::Target* ChangeRecord::targetOf(const std::string& name) const {
    for (const Target& target : targets) {
        if (target.name == name)
            return &target;
    }
    return nullptr;
}

std::string ChangeRecord::text() const {
    std::ostringstream out;
    out << kWhen << ' ' << static_cast<long long>(when) << '\n' << kChange << ' ' << oneLine(change) << '\n';
    // Left out when zero, which is also what read leaves undoes at when the line is missing.
    if (undoes > 0)
        out << kUndoes << ' ' << undoes << '\n';
    out << kPhone << ' ' << escaped(phone) << '\n'
        << kHolds << ' ' << (holdsAll ? kHoldsAll : kHoldsReplaced) << '\n';
    for (const Target& target : targets) {
        switch (target.step) {
        case Step::Replace:
            out << kReplace << ' ' << target.name << ' ';
            // Without the two numbers the line takes the older form, which freshFrom recognises by
            // the leading slash.
            if (target.freshKnown)
                out << target.freshDevice << ' ' << target.freshInode << ' ';
            out << escaped(target.fresh) << '\n';
            break;
        case Step::Remove:
            out << kRemove << ' ' << target.name << '\n';
            break;
        case Step::Append:
            out << kAppend << ' ' << target.name << ' ' << stateText(target.before) << '\n';
            // Must come straight after its append line, since read ties these bytes to the last
            // target it has seen.
            if (target.appendedKnown)
                out << kAppended << ' ' << target.name << ' ' << escaped(target.appended) << '\n';
            break;
        }
    }
    for (const Left& state : left)
        out << kLeft << ' ' << state.name << ' ' << stateText(state.state) << '\n';
    // Written last, so a description cut short lacks it and reads back as not whole.
    out << kEnd << '\n';
    return out.str();
}

ChangeRecord ChangeRecord::read(std::istream& in) {
    ChangeRecord record;
    bool sensible = true, ended = false, hasWhen = false, hasChange = false;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t blank = line.find(' ');
        std::string key = line.substr(0, blank),
                    value = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::string name, rest;
        long long number = 0;
        if (key == kWhen) {
            // A value that is no number leaves number at 0 and hasWhen false, so the record does
            // not count as a change.
            hasWhen = numberFrom(value, number);
            record.when = static_cast<std::time_t>(number);
        } else if (key == kChange) {
            hasChange = true;
            record.change = value;
        } else if (key == kUndoes) {
            // A bad number here counts as no undo and does not spoil the record.
            record.undoes = numberFrom(value, number) ? static_cast<long>(number) : 0;
        } else if (key == kPhone) {
            record.phone = unescaped(value);
        } else if (key == kHolds) {
            record.holdsAll = value != kHoldsReplaced;
        } else if (key == kReplace || key == kRemove || key == kAppend) {
            Target target;
            target.step = key == kReplace ? Step::Replace : key == kRemove ? Step::Remove : Step::Append;
            bool named = nameAndRest(value, target.name, rest);
            // Each step accepts its own form of rest. Once sensible is false the chain stops early
            // and later targets keep their defaults, so targets mean something only when whole is
            // true. The target is still added, so that an appended line after it finds its append.
            sensible = sensible && named && (target.step != Step::Replace || freshFrom(rest, target)) &&
                       (target.step != Step::Remove || rest.empty()) &&
                       (target.step != Step::Append || stateFrom(rest, target.before));
            record.targets.push_back(target);
        } else if (key == kAppended) {
            // The bytes of the append just before it, of the same file.
            bool named = nameAndRest(value, name, rest);
            Target* append = record.targets.empty() ? nullptr : &record.targets.back();
            // Refused when the last target is another step or another file, or already has its
            // bytes.
            if (named && append && append->step == Step::Append && append->name == name &&
                !append->appendedKnown) {
                append->appendedKnown = true;
                append->appended = unescaped(rest);
            } else {
                sensible = false;
            }
        } else if (key == kLeft) {
            Left state;
            // A state that makes no sense is no state to check against.
            if (nameAndRest(value, state.name, rest) && stateFrom(rest, state.state))
                record.left.push_back(state);
            else
                sensible = false;
        } else if (key == kEnd) {
            // Reading goes on to the end of the stream, so a bad target or state line after this
            // one still clears whole.
            ended = true;
        }
    }
    // A record with just the first three keys is a change but not whole, as it has no end line.
    record.isChange = hasWhen && hasChange;
    record.whole = ended && sensible && record.isChange;
    return record;
}
