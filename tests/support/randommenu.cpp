/*
 * Builds a registry and a menu tree in which every choice comes from pick, so whoever supplies it
 * decides the menu. Five folders and six applications get registry records, the root none; the
 * tree then draws on these identifiers and on a few without a record, one shuffled folder at a
 * time. Nothing tracks which were used, so loops and repeats arise by chance.
 */
#include "randommenu.h"

#include "menustore.h"
#include "phonerecords.h"

namespace randommenu {

namespace {

template <typename T> const T& oneOf(const std::vector<T>& choices, const itemlineedits::Pick& pick) {
    return choices[pick(static_cast<unsigned>(choices.size()))];
}

// Only the last character changes, so n must stay below 10 to give a digit; an eight-character
// prefix makes the 36 bytes of an identifier.
std::string numbered(const char* prefix, unsigned n) {
    std::string id = std::string(prefix) + "-0000-4000-8000-000000000000";
    id.back() = static_cast<char>('0' + n);
    return id;
}

const std::vector<std::string> kNames = {
    "Clock",       " Lead", "Trail ", "#1 Hits", "Tab\there", "\xD6\xD0\xCE\xC4",
    "Mail <work>", "AC/DC", "a\xFF",  "Notes"};

} // namespace

Menu make(const itemlineedits::Pick& pick) {
    std::vector<std::string> folders{rootFolder}, apps, unknown;
    Menu menu;
    for (unsigned n = 0; n < 5; ++n) {
        folders.push_back(numbered("f0f0f0f0", n));
        menu.sysRegistry += registryRecord(folders.back(), oneOf(kNames, pick), 1);
    }
    for (unsigned n = 0; n < 6; ++n) {
        apps.push_back(numbered("a0a0a0a0", n));
        menu.sysRegistry += registryRecord(apps.back(), oneOf(kNames, pick), 2);
    }
    unknown = {numbered("0b0b0b0b", 0), numbered("0b0b0b0b", 1), "{" + apps[0] + "}", "x1"};
    auto piece = [&]() -> std::string {
        switch (pick(8)) {
        case 0:
        case 1:
        case 2:
            return oneOf(apps, pick);
        case 3:
        case 4:
            return oneOf(folders, pick); // the root now and then, and loops
        default:
            return oneOf(unknown, pick);
        }
    };
    // Repeated entries weigh the choice: two of the seven prefixes are the usual spelling.
    static const std::vector<std::string> prefixes = {
        "Items = ", "Items = ", "Items=", "Items =  ", "Items\t= ", "Items: ", "Items"};
    static const std::vector<std::string> separators = {";", ";", ";", ";;", " ; "};
    static const std::vector<std::string> ends = {"", "", "", "\r", " ", ";"};
    std::vector<std::string> order = folders;
    // Shuffles from the back: with six folders k runs from 6 to 2, and each place swaps with one
    // at or before it.
    for (std::size_t k = order.size(); k > 1; --k)
        std::swap(order[k - 1], order[pick(static_cast<unsigned>(k))]);
    for (const std::string& folder : order) {
        // Of the eight values, 0 writes no section, 1 a header without an item line, and 2 to 7 a
        // section with one.
        unsigned form = pick(8);
        if (form == 0)
            continue; // no section at all
        menu.tree += "[" + folder + "]\n";
        if (pick(4) == 0)
            menu.tree += "Name = x\n";
        if (form == 1)
            continue; // a header alone: it reads the next section's item line
        std::string line = oneOf(prefixes, pick);
        unsigned count = pick(7);
        for (unsigned k = 0; k < count; ++k)
            line += (k ? oneOf(separators, pick) : "") + piece();
        menu.tree += line + oneOf(ends, pick) + "\n";
        if (pick(6) == 0)
            menu.tree +=
                "[" + folder + "]\nItems = " + oneOf(apps, pick) + "\n"; // a second header: no effect
    }
    return menu;
}

} // namespace randommenu
