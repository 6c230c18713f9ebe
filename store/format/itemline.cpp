#include "itemline.h"

#include "bytewords.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr char kSeparator = sectionline::kSeparator;

bool holdsNoBlank(std::string_view bytes) {
    return std::none_of(bytes.begin(), bytes.end(), sectionline::isBlank);
}

// Splits line, which begins with key, as the phone reads it: sets the value's bounds and calls each with
// every piece in line order. The form it gives is Spelled for any line with "=", which parse tells
// apart from Plain afterwards.
template <typename Each>
ItemLine::Form scanLine(std::string_view line, std::string_view key, std::size_t& valueBegin,
                        std::size_t& valueEnd, Each each) {
    valueBegin = valueEnd = line.size();
    if (line.compare(0, key.size(), key) != 0)
        return ItemLine::Form::NoValue;
    std::size_t at = key.size();
    while (at < line.size() && sectionline::isBlank(line[at]))
        ++at;
    if (at == line.size()) {
        // Blanks alone: where an add puts its prefix, the line's carriage return stays behind it.
        if (line.size() > key.size() && line.back() == '\r')
            valueBegin = valueEnd = line.size() - 1;
        return ItemLine::Form::Bare;
    }
    if (line[at] != '=')
        return ItemLine::Form::NoValue;
    const std::size_t afterEquals = at + 1;
    std::size_t last = line.size();
    while (last > afterEquals && sectionline::isBlank(line[last - 1]))
        --last;
    if (last == afterEquals) {
        // Nothing after "=" but blanks: they belong to the prefix, so an add writes after them; only a
        // final carriage return is the line's end.
        std::size_t end = line.size();
        if (end > afterEquals && line[end - 1] == '\r')
            --end;
        valueBegin = valueEnd = end;
        return ItemLine::Form::Spelled;
    }
    std::size_t first = afterEquals;
    while (sectionline::isBlank(line[first]))
        ++first;
    valueBegin = first;
    valueEnd = last;
    std::size_t from = first;
    for (;;) {
        std::size_t separator = std::min(line.find(kSeparator, from), last);
        ItemLine::Piece piece{from, separator, from, separator};
        while (piece.textBegin < piece.textEnd && sectionline::isBlank(line[piece.textBegin]))
            ++piece.textBegin;
        while (piece.textEnd > piece.textBegin && sectionline::isBlank(line[piece.textEnd - 1]))
            --piece.textEnd;
        if (piece.textBegin < piece.textEnd)
            each(piece);
        if (separator == last)
            break;
        from = separator + 1;
    }
    return ItemLine::Form::Spelled;
}

using bytewords::kHighBits, bytewords::wordAt;
constexpr std::uint64_t kLow = bytewords::kEachByte;

// Whether any of the eight bytes of word is below 0x21 (every blank is) or the separator.
bool anyBlankOrSeparator(std::uint64_t word) {
    const std::uint64_t below = (word - 0x21 * kLow) & ~word;
    const std::uint64_t separators = word ^ (static_cast<std::uint64_t>(kSeparator) * kLow);
    return ((below | ((separators - kLow) & ~separators)) & kHighBits) != 0;
}

// Whether the 36 bytes at id hold neither a blank nor a separator, eight at a time (the last word
// overlaps the one before it).
bool holdsOnlyItemBytes(std::string_view id) {
    const char* at = id.data();
    return !(anyBlankOrSeparator(wordAt(at)) || anyBlankOrSeparator(wordAt(at + 8)) ||
             anyBlankOrSeparator(wordAt(at + 16)) || anyBlankOrSeparator(wordAt(at + 24)) ||
             anyBlankOrSeparator(wordAt(at + 28)));
}

// The items of a line in the form the store writes: key, " = ", then identifiers joined by single ";"
// up to the line's end, each of 36 bytes with no blank and no ";" in it (canonical or not, case
// whatever), so each is a piece the split finds as it stands. False for any other line, items left
// empty, for the split to read: this only recognises the common form; the split alone decides what
// any other line holds.
bool storesOwnItems(std::string_view line, std::string_view key, std::vector<std::string_view>& items) {
    constexpr std::string_view kEquals = " = ";
    if (line.compare(0, key.size(), key) != 0 || line.compare(key.size(), kEquals.size(), kEquals) != 0)
        return false;
    const std::string_view value = line.substr(key.size() + kEquals.size());
    if (!sectionline::hasOwnItemsShape(value))
        return false;
    for (std::size_t at = 0; at < value.size(); at += sectionline::kItemStride) {
        const std::string_view id = value.substr(at, sectionline::kIdLength);
        if (!holdsOnlyItemBytes(id)) {
            items.clear();
            return false;
        }
        items.push_back(id);
    }
    return true;
}

} // namespace

ItemLine::ItemLine(std::string line, std::string_view key) : line_(std::move(line)), key_(key) {
    parse();
}

bool ItemLine::itemsOf(std::string_view line, std::vector<std::string_view>& items, std::string_view key) {
    items.clear();
    // Nearly every line a reader meets is one the store wrote.
    return storesOwnItems(line, key, items) || itemsOfAnyForm(line, items, key);
}

bool ItemLine::itemsOfAnyForm(std::string_view line, std::vector<std::string_view>& items,
                              std::string_view key) {
    items.clear();
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    Form form = scanLine(line, key, valueBegin, valueEnd, [&](const Piece& piece) {
        items.push_back(line.substr(piece.textBegin, piece.textEnd - piece.textBegin));
    });
    return form != Form::NoValue;
}

void ItemLine::parse() {
    pieces_.clear();
    form_ = scanLine(line_, key_, valueBegin_, valueEnd_,
                     [this](const Piece& piece) { pieces_.push_back(piece); });
    if (form_ == Form::Spelled && isPlain())
        form_ = Form::Plain;
}

bool ItemLine::isPlain() const {
    // The store's own form: what it has always read at byte 8 + 37 k and written by those offsets.
    std::string_view line = line_;
    if (line.substr(0, valueBegin_) != key_ + " = ")
        return false;
    std::string_view end = line.substr(valueEnd_);
    if (!end.empty() && end != "\r")
        return false;
    if (!holdsNoBlank(line.substr(valueBegin_, valueEnd_ - valueBegin_)))
        return false;
    return std::all_of(pieces_.begin(), pieces_.end(),
                       [](const Piece& piece) { return piece.end - piece.begin == sectionline::kIdLength; });
}

std::string_view ItemLine::item(std::size_t position) const {
    const Piece& piece = pieces_[position];
    return std::string_view(line_).substr(piece.textBegin, piece.textEnd - piece.textBegin);
}

std::vector<std::string> ItemLine::items() const {
    std::vector<std::string> all;
    all.reserve(pieces_.size());
    for (std::size_t k = 0; k < pieces_.size(); ++k)
        all.emplace_back(item(k));
    return all;
}

std::size_t ItemLine::countedItems() const {
    return form_ == Form::Plain ? sectionline::itemCount(line_) : pieces_.size();
}

void ItemLine::splice(std::size_t from, std::size_t to, const std::string& with) {
    line_.replace(from, to - from, with);
    parse();
}

void ItemLine::erase(const std::vector<int>& positions) {
    std::vector<bool> gone(pieces_.size(), false);
    bool any = false;
    for (int position : positions) {
        if (position >= 0 && static_cast<std::size_t>(position) < pieces_.size())
            any = gone[static_cast<std::size_t>(position)] = true;
    }
    if (!any)
        return;
    std::string kept;
    kept.reserve(line_.size());
    std::size_t from = 0;
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
        if (!gone[k])
            continue;
        // The byte after a segment is its separator, unless the segment is the value's last. A plain
        // line loses that byte whatever it is, the carriage return after its last item included, as the
        // store always erased 37 bytes there.
        std::size_t cut = pieces_[k].end;
        if (form_ == Form::Plain)
            cut = std::min(line_.size(), cut + 1);
        else if (cut < valueEnd_)
            ++cut;
        kept.append(line_, from, pieces_[k].begin - from);
        from = cut;
    }
    kept.append(line_, from, std::string::npos);
    line_.swap(kept);
    parse();
}

bool ItemLine::append(const std::vector<std::string>& ids) {
    if (!takesItems())
        return false;
    if (ids.empty())
        return true;
    std::string joined = sectionline::joinedItems(ids);
    bool emptyValue = valueBegin_ == valueEnd_;
    std::string_view prefix = std::string_view(line_).substr(0, valueBegin_);
    if (form_ == Form::Bare || (emptyValue && prefix == key_ + " =")) {
        // "Items" alone, with blanks after it, or "Items =": the prefix the store writes comes back.
        splice(0, valueEnd_, key_ + " = " + joined);
        return true;
    }
    bool separate = !pieces_.empty() && line_[valueEnd_ - 1] != kSeparator;
    splice(valueEnd_, valueEnd_, separate ? kSeparator + joined : joined);
    return true;
}

bool ItemLine::insert(std::size_t position, const std::vector<std::string>& ids) {
    if (!takesItems() || position > pieces_.size())
        return false;
    if (ids.empty())
        return true;
    if (position == pieces_.size())
        return append(ids);
    std::size_t at = pieces_[position].begin;
    splice(at, at, sectionline::joinedItems(ids) + kSeparator);
    return true;
}

bool ItemLine::replace(std::size_t position, std::string_view text) {
    if (position >= pieces_.size() || text.empty() || !holdsNoBlank(text) ||
        text.find(kSeparator) != std::string_view::npos || text.find('\n') != std::string_view::npos)
        return false;
    splice(pieces_[position].textBegin, pieces_[position].textEnd, std::string(text));
    return true;
}

bool ItemLine::arrange(const std::vector<Element>& elements) {
    if (!takesItems())
        return false;
    for (const Element& element : elements) {
        if (element.isKept() && element.position >= pieces_.size())
            return false;
    }
    if (pieces_.empty()) {
        std::vector<std::string> ids;
        for (const Element& element : elements)
            ids.push_back(element.id);
        return append(ids);
    }
    auto bytes = [this](std::size_t from, std::size_t to) { return line_.substr(from, to - from); };
    std::string value = bytes(valueBegin_, pieces_.front().begin);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // The line's own separators between its pieces, stray ones included, keep their places.
        if (i > 0)
            value +=
                i < pieces_.size() ? bytes(pieces_[i - 1].end, pieces_[i].begin) : std::string(1, kSeparator);
        const Element& element = elements[i];
        value += element.isKept() ? bytes(pieces_[element.position].begin, pieces_[element.position].end)
                                  : element.id;
    }
    value += bytes(pieces_.back().end, valueEnd_);
    splice(valueBegin_, valueEnd_, value);
    return true;
}
