/*
 * Makes random item lines and edits, applies the edits through ItemLine and judges the result
 * against a separate reading of the bytes. check ties it together: it compares both readers on the
 * line, works out the intended items, makes the edit, then compares items, segments, prefix, end
 * and, for some kinds, exact bytes. The first difference comes back as a message with the edit and
 * both lines in it. All choices are drawn from the caller's Pick, and nothing is kept between
 * calls.
 */
#include "itemlineedits.h"

#include "menumodel.h"

#include <sstream>

namespace itemlineedits {

namespace {

using Kind = Edit::Kind;

// None of these can come out of identifier(), so an item that an edit wrote is never mistaken for
// one the line already had.
const std::vector<std::string> kFresh = {
    "0f0f0f0f-0000-4000-8000-000000000001", "0f0f0f0f-0000-4000-8000-000000000002",
    "0f0f0f0f-0000-4000-8000-000000000003", "0f0f0f0f-0000-4000-8000-000000000004"};

// The list must not be empty, as Pick needs a bound of at least 1. An entry listed several times
// is drawn more often, which is how the lists below weight their choices.
template <typename T> const T& oneOf(const std::vector<T>& choices, const Pick& pick) {
    return choices[pick(static_cast<unsigned>(choices.size()))];
}

// Writes n into the last two digits, so 12 ends in "12". Identifiers are distinct for n below 100;
// the lines here use 0 to 4.
std::string identifier(unsigned n) {
    std::string id = "c1e0df66-0000-4000-8000-000000000000";
    id[35] = static_cast<char>('0' + n % 10);
    id[34] = static_cast<char>('0' + n / 10 % 10);
    return id;
}

// Half the pieces are bare identifiers, a quarter braced ones and a quarter short texts. The
// number n keeps the pieces of a line apart, so a swapped or lost item shows.
std::string randomPiece(unsigned n, const Pick& pick) {
    static const std::vector<std::string> blanks = {"", "", "", " ", "\t", "  ", "\v", "\f", " \r"};
    std::string text;
    switch (pick(4)) {
    case 0:
    case 1:
        text = identifier(n);
        break;
    case 2:
        text = "{" + identifier(n) + "}";
        break;
    default:
        text = "x" + std::to_string(n);
        break;
    }
    return oneOf(blanks, pick) + text + oneOf(blanks, pick);
}

// The store's own form: identifiers joined by ";", stray ones now and then, perhaps a CR.
std::string plainLine(const Pick& pick) {
    std::string line = "Items = ";
    if (pick(4) == 0)
        line += ";";
    // No items up to five. One separator in five is doubled, which leaves an empty segment that
    // counts as no item.
    unsigned count = pick(6);
    for (unsigned k = 0; k < count; ++k)
        line += (k ? std::string(1 + (pick(5) == 0), ';') : "") + identifier(k);
    if (pick(3) == 0)
        line += ";";
    if (pick(2) == 0)
        line += "\r";
    return line;
}

std::string spelledLine(const Pick& pick) {
    // "Items : " has no "=" and so gives a line that takes no items. Plain "Items" is a bare line
    // if only blanks follow, but with a piece or ";" after it that line takes no items either.
    static const std::vector<std::string> prefixes = {
        "Items = ", "Items=", "Items =", "Items  =  ", "Items\t=", "Items= ", "Items : ", "Items"};
    static const std::vector<std::string> separators = {";", ";", ";", ";;", "; ;", " ; "};
    static const std::vector<std::string> ends = {"", "", "\r", " \r", " ", "\t"};
    std::string line = oneOf(prefixes, pick);
    if (pick(5) == 0)
        line += ";";
    unsigned count = pick(6);
    for (unsigned k = 0; k < count; ++k)
        line += (k ? oneOf(separators, pick) : "") + randomPiece(k, pick);
    if (pick(4) == 0)
        line += oneOf(separators, pick);
    return line + oneOf(ends, pick);
}

// A text that reads back as exactly one item. "a;b" would come back as two, " padded" without its
// blank, and a line feed would end the line.
bool isItemText(const std::string& text) {
    return !text.empty() && text.find_first_of("; \t\r\v\f\n") == std::string::npos;
}

// What the edit should give, and which old item each new one is (npos for one the edit wrote).
struct Intent {
    // items and from run in parallel: entry k of both describes new item k. When possible is false
    // the lists may be half filled and are not to be used.
    bool possible = true;
    std::vector<std::string> items;
    std::vector<std::size_t> from;
};

// Works on item texts alone, with no byte positions, so it shares no logic with the edits it
// judges. takes says whether the line can hold items at all.
Intent intended(const std::vector<std::string>& old, bool takes, const Edit& edit) {
    Intent intent;
    auto keep = [&intent, &old](std::size_t j) {
        intent.items.push_back(old[j]);
        intent.from.push_back(j);
    };
    auto write = [&intent](const std::string& text) {
        intent.items.push_back(text);
        intent.from.push_back(ItemLine::npos);
    };
    switch (edit.kind) {
    case Kind::Erase:
        // Goes over the items and not over the positions, so a position given twice erases once,
        // and a negative one or one past the end erases nothing.
        for (std::size_t j = 0; j < old.size(); ++j) {
            bool gone = false;
            for (int position : edit.positions)
                gone = gone || (position >= 0 && static_cast<std::size_t>(position) == j);
            if (!gone)
                keep(j);
        }
        break;
    case Kind::Append:
    case Kind::Insert: {
        // An append is an insert at old.size(). With old items A and B, inserting X at 1 gives A,
        // X, B and from 0, npos, 1; position 3 would be refused.
        std::size_t at = edit.kind == Kind::Append ? old.size() : edit.position;
        intent.possible = takes && at <= old.size();
        for (std::size_t j = 0; j < old.size() && intent.possible; ++j) {
            if (j == at)
                for (const std::string& id : edit.ids)
                    write(id);
            keep(j);
        }
        // The loop never reaches j == old.size(), so an insert at the very end, or into a line
        // without items, is written here.
        if (intent.possible && at == old.size())
            for (const std::string& id : edit.ids)
                write(id);
        break;
    }
    case Kind::Replace:
        // takes need not be asked: a line that takes no items has none, so no position is below
        // old.size().
        intent.possible = edit.position < old.size() && isItemText(edit.text);
        for (std::size_t j = 0; j < old.size() && intent.possible; ++j) {
            if (j == edit.position)
                write(edit.text);
            else
                keep(j);
        }
        break;
    // The elements are the whole new line: an old item left out is dropped, one named twice stands
    // twice. A single kept position past the end refuses all of it.
    case Kind::Arrange:
        intent.possible = takes;
        for (const ItemLine::Element& element : edit.elements) {
            if (!element.isKept())
                write(element.id);
            else if (element.position < old.size())
                keep(element.position);
            else
                intent.possible = false;
        }
        break;
    }
    return intent;
}

// Whether the old segment of piece stands around the text of piece now in line now.
bool standsWhole(const std::string& old, const menumodel::Piece& was, const std::string& now,
                 const menumodel::Piece& is, const std::string& text) {
    // Blanks around the old text are counted and put around the new text. If " U " is replaced by
    // X, lead and trail are both 1 and " X " must stand in the new line.
    std::size_t lead = was.textBegin - was.begin;
    std::size_t trail = was.end - was.textBegin - was.text.size();
    std::string segment = old.substr(was.begin, lead) + text + old.substr(was.end - trail, trail);
    // The first test keeps the subtraction from wrapping when the new line has fewer bytes before
    // the text than the old blanks need.
    return is.textBegin >= lead && now.compare(is.textBegin - lead, segment.size(), segment) == 0;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The sizes are compared first because the subtraction would wrap for a text shorter than end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string show(const std::string& bytes) {
    std::string shown;
    for (char c : bytes) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\v')
            shown += "\\v";
        else if (c == '\f')
            shown += "\\f";
        else if (static_cast<unsigned char>(c) < 0x20)
            shown += "\\x" + std::to_string(static_cast<unsigned char>(c));
        else
            shown += c;
    }
    return "\"" + shown + "\"";
}

// Compares ItemLine's reading with menumodel's, giving an empty string when they agree. check runs
// it on the line before the edit and again on the written one.
std::string checkParse(const std::string& line) {
    ItemLine parsed(line);
    std::vector<menumodel::Piece> pieces = menumodel::pieces(line);
    // Equal counts are settled here, so the loop below can index both lists with the same k.
    if (parsed.size() != pieces.size() || parsed.items() != menumodel::items(line))
        return "the items of " + show(line) + " differ from the plain reading";
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const ItemLine::Piece& piece = parsed.pieces()[k];
        if (piece.begin != pieces[k].begin || piece.end != pieces[k].end ||
            piece.textBegin != pieces[k].textBegin)
            return "the segment of item " + std::to_string(k) + " of " + show(line) + " is not the plain one";
    }
    if ((parsed.form() == ItemLine::Form::Plain) != menumodel::plain(line) ||
        parsed.takesItems() != menumodel::takesItems(line))
        return "the form of " + show(line) + " is not the plain reading's";
    return {};
}

} // namespace

bool apply(ItemLine& line, const Edit& edit) {
    switch (edit.kind) {
    case Kind::Erase:
        line.erase(edit.positions);
        return true;
    case Kind::Append:
        return line.append(edit.ids);
    case Kind::Insert:
        return line.insert(edit.position, edit.ids);
    case Kind::Replace:
        return line.replace(edit.position, edit.text);
    case Kind::Arrange:
        return line.arrange(edit.elements);
    }
    // Reached only when kind holds none of the enumerators.
    return false;
}

std::string randomLine(const Pick& pick) {
    return pick(3) == 0 ? plainLine(pick) : spelledLine(pick);
}

Edit randomEdit(std::size_t items, const Pick& pick) {
    Edit edit;
    // Relies on the five kinds being numbered 0 to 4 in order; a further kind is drawn only if
    // this bound grows with it.
    edit.kind = static_cast<Kind>(pick(5));
    unsigned reach = static_cast<unsigned>(items) + 2; // positions up to one past the end, and beyond
    // All fields are filled whatever the kind, and apply reads only those of its kind. One to
    // three positions and identifiers are drawn, and either may repeat.
    unsigned count = 1 + pick(3);
    for (unsigned i = 0; i < count; ++i) {
        edit.positions.push_back(static_cast<int>(pick(reach)));
        edit.ids.push_back(oneOf(kFresh, pick));
    }
    edit.position = pick(reach);
    static const std::vector<std::string> texts = {kFresh[0], kFresh[1], "short", "", " padded", "a;b"};
    edit.text = oneOf(texts, pick);
    // From no elements up to two more than the line has items, so arrangements may empty the line,
    // shorten it or make it longer.
    unsigned length = pick(reach + 1);
    for (unsigned i = 0; i < length; ++i) {
        if (pick(3) == 0)
            edit.elements.push_back(ItemLine::Element::added(oneOf(kFresh, pick)));
        else
            edit.elements.push_back(ItemLine::Element::kept(pick(reach)));
    }
    // Now and then the arrangement the line already has, which must give it unchanged.
    if (pick(6) == 0) {
        edit.elements.clear();
        for (std::size_t k = 0; k < items; ++k)
            edit.elements.push_back(ItemLine::Element::kept(k));
    }
    return edit;
}

std::string describe(const Edit& edit) {
    std::ostringstream out;
    // Generic because it prints both the int positions and the string identifiers, each after a
    // blank.
    auto list = [&out](const auto& values) {
        for (const auto& value : values)
            out << ' ' << value;
    };
    switch (edit.kind) {
    case Kind::Erase:
        out << "erase";
        list(edit.positions);
        break;
    case Kind::Append:
        out << "append";
        list(edit.ids);
        break;
    case Kind::Insert:
        out << "insert at " << edit.position;
        list(edit.ids);
        break;
    case Kind::Replace:
        out << "replace " << edit.position << " by " << show(edit.text);
        break;
    case Kind::Arrange:
        out << "arrange";
        for (const ItemLine::Element& element : edit.elements) {
            if (element.isKept())
                out << ' ' << element.position;
            else
                out << ' ' << element.id;
        }
        break;
    }
    return out.str();
}

std::string check(const std::string& line, const Edit& edit) {
    // If the two readers already differ on the untouched line, nothing found after the edit could
    // be put down to the edit.
    if (std::string wrong = checkParse(line); !wrong.empty())
        return wrong;
    std::vector<menumodel::Piece> old = menumodel::pieces(line);
    Intent intent = intended(menumodel::items(line), menumodel::takesItems(line), edit);
    ItemLine subject(line);
    bool made = apply(subject, edit);
    const std::string& now = subject.text();
    std::string what = describe(edit) + " on " + show(line) + " gave " + show(now);
    // Both directions count: an edit made that should have been refused, and one refused that was
    // possible.
    if (made != intent.possible)
        return what + (made ? ", which should have been refused" : ", refused");
    if (!made)
        return now == line ? std::string() : what + ", though refused";
    if (std::string wrong = checkParse(now); !wrong.empty())
        return what + ": " + wrong;
    std::vector<menumodel::Piece> pieces = menumodel::pieces(now);
    // Must come before the loop: equal items mean that pieces and intent.from have the same
    // length, so from[k] is in range.
    if (menumodel::items(now) != intent.items)
        return what + ", whose items are not the intended ones";
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        std::size_t j = intent.from[k];
        // A replaced item has a new text but must keep the blanks of the one it replaces, so it is
        // held to the segment at edit.position. Items added by other kinds have no old segment and
        // are passed over.
        bool rewritten = edit.kind == Kind::Replace && j == ItemLine::npos;
        const menumodel::Piece* was = rewritten             ? &old[edit.position]
                                      : j == ItemLine::npos ? nullptr
                                                            : &old[j];
        if (was && !standsWhole(line, *was, now, pieces[k], pieces[k].text))
            return what + ": item " + std::to_string(k) + " lost bytes of its segment";
    }
    menumodel::Cut before = menumodel::cut(line);
    // A bare "Items", or "Items =" with nothing after it, becomes "Items = " once it gets an item.
    // Without items, as after an empty arrangement, the old prefix must stand.
    bool prefixBack =
        (before.bare || (before.value == before.end && line.substr(0, before.value) == "Items =")) &&
        intent.items.size() > 0;
    if (!startsWith(now, prefixBack ? std::string("Items = ") : line.substr(0, before.value)))
        return what + ", which lost its prefix";
    // On a plain line an erase also takes the byte after the item, and after the last item that
    // can be the CR: "Items = U\r" becomes "Items = ". The end is therefore not checked here, but
    // the byte comparison below still covers it.
    bool plainErase = edit.kind == Kind::Erase && menumodel::plain(line);
    if (!plainErase && !endsWith(now, line.substr(before.end)))
        return what + ", which lost its end";
    if (edit.kind == Kind::Erase && now != menumodel::removed(line, edit.positions))
        return what + ", not " + show(menumodel::removed(line, edit.positions));
    if (edit.kind == Kind::Append && now != menumodel::appended(line, edit.ids))
        return what + ", not " + show(menumodel::appended(line, edit.ids));
    // True only if each old item is kept at its own position; then even stray ";" and blanks must
    // come through untouched.
    bool same = edit.kind == Kind::Arrange && edit.elements.size() == old.size();
    for (std::size_t k = 0; same && k < old.size(); ++k)
        same = edit.elements[k].isKept() && edit.elements[k].position == k;
    if (same && now != line)
        return what + ", though it names every item in its place";
    return {};
}

} // namespace itemlineedits
