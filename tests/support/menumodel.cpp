#include "menumodel.h"

namespace menumodel {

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

std::vector<std::string> items(const std::string& line) {
    std::vector<std::string> out;
    if (line.size() < 44)
        return out;
    std::size_t n = (line.size() - 7) / 37;
    std::size_t place = 8;
    for (std::size_t k = 0; k < n; ++k) {
        while (place < line.size() && line[place] == ';')
            ++place;
        if (place >= line.size())
            break;
        out.push_back(line.substr(place, 36));
        place += 37;
    }
    return out;
}

bool wellFormed(const std::string& line) {
    if (line.size() < 8)
        return false;
    std::string area = line.substr(8);
    if (!area.empty() && area.back() == '\r')
        area.pop_back();
    std::size_t at = 0;
    while (at < area.size()) {
        if (area.size() - at < 36 || area.find(';', at) < at + 36 || area.find('\r', at) < at + 36)
            return false;
        at += 36;
        if (at == area.size())
            break;
        if (area[at] != ';')
            return false;
        ++at;
    }
    return true;
}

std::string appended(std::string line, const std::vector<std::string>& ids) {
    bool carriageReturn = !line.empty() && line.back() == '\r';
    if (carriageReturn)
        line.pop_back();
    // A line too short for "Items = " gets the rest of that prefix, so the items start at byte 8.
    if (line.size() < 8)
        line += std::string(" = ").substr(line.size() - 5);
    if (line.size() > 43 && line.back() != ';')
        line += ';';
    for (std::size_t i = 0; i < ids.size(); ++i)
        line += (i ? ";" : "") + ids[i];
    if (carriageReturn)
        line += '\r';
    return line;
}

std::string removed(std::string line, const std::vector<int>& positions) {
    std::size_t n = line.size() < 44 ? 0 : (line.size() - 7) / 37;
    std::size_t cursor = 8;
    for (std::size_t k = 0; k < n; ++k) {
        while (cursor < line.size() && line[cursor] == ';')
            ++cursor;
        bool erased = false;
        for (int position : positions) {
            if (position >= 0 && static_cast<std::size_t>(position) == k && cursor < line.size()) {
                line.erase(cursor, 37);
                erased = true;
            }
        }
        // After an erasure the next item already stands at the cursor.
        if (!erased)
            cursor += 37;
    }
    return line;
}

} // namespace menumodel
