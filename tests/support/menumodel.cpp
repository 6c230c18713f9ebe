/*
 * Reads the menu tree and its item lines in the simplest way, as a reference to hold other code
 * against. lines and itemLineOf find an item line in the tree; cut then marks where its value
 * begins and ends, and the remaining functions build on those bounds. The functions keep no state
 * and return new values. Those that take an item line expect it to start with "Items", because cut
 * begins reading at byte 5.
 */
#include "menumodel.h"

namespace menumodel {

// "a\n\nb" gives "a", "" and "b", while a line feed at the very end adds no empty line. A CR stays
// in its line.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::string::size_type from = 0;
    while (from < bytes.size()) {
        std::string::size_type feed = bytes.find('\n', from);
        if (feed == std::string::npos) {
            out.push_back(bytes.substr(from));
            break;
        }
        out.push_back(bytes.substr(from, feed - from));
        from = feed + 1;
    }
    return out;
}

// Brackets around exactly 36 characters; more may follow the closing one, such as a CR.
bool isHeader(const std::string& line) {
    return line.size() >= 38 && line[0] == '[' && line[37] == ']';
}

long itemLineOf(const std::vector<std::string>& lines, const std::string& folder) {
    bool found = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isHeader(lines[i])) {
            found = found || lines[i].substr(1, 36) == folder;
        } else if (found && lines[i].compare(0, 5, "Items") == 0) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string joined(const std::vector<std::string>& ids) {
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i)
        text += (i ? ";" : "") + ids[i];
    return text;
}

} // namespace

Cut cut(const std::string& line) {
    Cut c;
    std::size_t at = 5;
    while (at < line.size() && blank(line[at]))
        at++;
    bool finalReturn = line.size() > 5 && line.back() == '\r';
    if (at == line.size()) {
        c.bare = true;
        // The empty value lies before a final CR, so text put there leaves the CR at the end.
        c.value = c.end = finalReturn ? line.size() - 1 : line.size();
        return c;
    }
    if (line[at] != '=') {
        c.noValue = true;
        c.value = c.end = line.size();
        return c;
    }
    std::size_t afterEquals = at + 1;
    std::size_t last = line.size();
    while (last > afterEquals && blank(line[last - 1]))
        last--;
    // Only blanks follow the "=", so they count as prefix: "Items = \r" gives value and end 8,
    // just before the CR.
    if (last == afterEquals) {
        c.value = c.end = finalReturn ? line.size() - 1 : line.size();
        return c;
    }
    c.value = afterEquals;
    // Needs no bound, since the check above has shown that a byte that is not blank follows.
    while (blank(line[c.value]))
        c.value++;
    c.end = last;
    return c;
}

std::vector<Piece> pieces(const std::string& line) {
    std::vector<Piece> out;
    Cut c = cut(line);
    if (c.bare || c.noValue)
        return out;
    std::size_t begin = c.value;
    // Runs up to c.end itself, so that the last segment is closed without a ";" after it.
    for (std::size_t i = c.value; i <= c.end; i++) {
        if (i < c.end && line[i] != ';')
            continue;
        std::size_t from = begin, to = i;
        while (from < to && blank(line[from]))
            from++;
        while (to > from && blank(line[to - 1]))
            to--;
        // Blank segments are left out and get no number: in "U ; ;V" item 1 is V. begin and end
        // still span the whole segment with its blanks, here "U " for item 0.
        if (from < to)
            out.push_back({line.substr(from, to - from), begin, i, from});
        begin = i + 1;
    }
    return out;
}

std::vector<std::string> items(const std::string& line) {
    std::vector<std::string> out;
    for (const Piece& piece : pieces(line))
        out.push_back(piece.text);
    return out;
}

bool plain(const std::string& line) {
    Cut c = cut(line);
    if (c.bare || c.noValue || c.value != 8 || line.compare(0, 8, "Items = ") != 0)
        return false;
    std::string end = line.substr(c.end);
    if (end != "" && end != "\r")
        return false;
    // Each stretch between ";" must be empty or 36 long, so stray ";" are allowed but braced and
    // short pieces are not.
    std::size_t run = 0;
    for (std::size_t i = c.value; i <= c.end; i++) {
        if (i == c.end || line[i] == ';') {
            if (run != 0 && run != 36)
                return false;
            run = 0;
        } else if (blank(line[i])) {
            return false;
        } else {
            run++;
        }
    }
    return true;
}

bool takesItems(const std::string& line) {
    return !cut(line).noValue;
}

std::string appended(std::string line, const std::vector<std::string>& ids) {
    Cut c = cut(line);
    if (c.noValue || ids.empty())
        return line;
    if (c.bare || (c.value == c.end && line.substr(0, c.value) == "Items ="))
        return "Items = " + joined(ids) + line.substr(c.end);
    // A ";" goes in only after an item that has none behind it: U becomes U;V, and U; becomes U;V
    // as well. The check for pieces also ensures that there is a byte before c.end.
    bool separate = !pieces(line).empty() && line[c.end - 1] != ';';
    return line.insert(c.end, (separate ? ";" : "") + joined(ids));
}

std::string removed(std::string line, const std::vector<int>& positions) {
    // Judged once, before the first erase, so that all removals from a line follow the same rule.
    bool store = plain(line);
    Cut c = cut(line);
    std::vector<Piece> all = pieces(line);
    // From the last to the first, so the places of those still to go stay where they were.
    for (std::size_t k = all.size(); k-- > 0;) {
        bool gone = false;
        for (int position : positions)
            gone = gone || (position >= 0 && static_cast<std::size_t>(position) == k);
        if (!gone)
            continue;
        std::size_t length = all[k].end - all[k].begin;
        // The ";" after the item goes with it: removing U from U;V leaves V, and removing V leaves
        // U;. On a plain line the extra byte is taken after the last item too; at the end of the
        // string erase simply stops.
        if (store || all[k].end < c.end)
            length++;
        line.erase(all[k].begin, length);
    }
    return line;
}

} // namespace menumodel
