#pragma once

#include "sectionline.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One item line, as the phone reads it: the key ("Items"), optional blanks, "=", optional blanks, then
// the value. The value is split on ";" into segments; each segment stripped of blanks is one item (a
// piece) at the next position, whatever its length or spelling ("{id}", a short one); a segment that
// holds nothing but blanks is skipped. The line's end (the blanks after the value's last byte, the
// carriage return of a CRLF line among them) belongs to no piece.
//
//   Items = U ; {V};;W \r      prefix "Items = ", pieces "U", "{V}", "W", end " \r"
//
// Every edit keeps each byte it is not asked to change: the prefix, the end, and each piece's whole
// segment with its blanks. Lines in the store's own form (Form::Plain) are written exactly as the store
// always wrote them, its quirks included. Pure: no I/O.
class ItemLine {
public:
    enum class Form {
        Plain,   // "Items = ", each piece a segment of 36 bytes without blanks; stray ";" and a final CR
        Spelled, // any other spelling with "=": blanks around "=" or a piece, pieces of any length
        Bare,    // the key and nothing but blanks: no item; an add gives it the prefix "Items = "
        NoValue, // the key, blanks and no "=" ("Items: U;V"): holds no item and takes none
    };

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // One item: its segment (the bytes between the separators around it, or between the prefix or the
    // end and a separator) and, inside it, its text (the segment stripped of blanks).
    struct Piece {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t textBegin = 0;
        std::size_t textEnd = 0;
    };

    // One element of a new arrangement: an existing piece, by its position, or a new identifier.
    struct Element {
        static Element kept(std::size_t position) { return {position, {}}; }
        static Element added(std::string id) { return {npos, std::move(id)}; }
        bool isKept() const { return position != npos; }
        std::size_t position = npos;
        std::string id;
    };

    // Parses line, which begins with key (a line classify calls an item line, for "Items"; SysRegistry's
    // "Apps" line is split the same way). A line that does not begin with key holds no item.
    explicit ItemLine(std::string line, std::string_view key = sectionline::kItemsKey);

    // The items of line split as the constructor splits it, as views into line, in line order, set into
    // items; false for a line that holds no item and takes none (Form::NoValue). Copies nothing, for
    // readers that only look.
    static bool itemsOf(std::string_view line, std::vector<std::string_view>& items,
                        std::string_view key = sectionline::kItemsKey);
    // The same by the split of any form alone, without the shortcut itemsOf takes for a line in the
    // store's own form: what itemsOf gives, so that tests can hold the two together.
    static bool itemsOfAnyForm(std::string_view line, std::vector<std::string_view>& items,
                               std::string_view key = sectionline::kItemsKey);

    // The line's bytes as they stand after the edits so far.
    const std::string& text() const { return line_; }
    Form form() const { return form_; }
    // False for a line that holds no item and takes none (Form::NoValue).
    bool takesItems() const { return form_ != Form::NoValue; }
    const std::vector<Piece>& pieces() const { return pieces_; }
    // The number of items, the text of the item at position, and all of them in line order.
    std::size_t size() const { return pieces_.size(); }
    std::string_view item(std::size_t position) const;
    std::vector<std::string> items() const;
    // The number of items a remove's progress counts for each position: the length formula on a plain
    // line, as the store always counted, and the pieces on any other.
    std::size_t countedItems() const;

    // --- edits: each keeps every byte it is not asked to change; false means nothing changed ---

    // Erases the items at positions, counted on the line as it was; repeats and positions the line
    // lacks are ignored. A piece goes with its segment and the ";" after it (the last piece: its
    // segment alone, so the ";" before it stays); on a plain line an item and the one byte after it go.
    void erase(const std::vector<int>& positions);
    // Appends ids after the value's last byte, after a ";" unless the value holds no item or ends with
    // one. A bare line, or "Items =" alone, becomes "Items = " and ids. False on a NoValue line.
    bool append(const std::vector<std::string>& ids);
    // Puts ids in front of the item at position, so the first of them stands there; at size() this is
    // append. False on a NoValue line or a position past size().
    bool insert(std::size_t position, const std::vector<std::string>& ids);
    // Replaces the text of the item at position by text, keeping the blanks around it. False when there
    // is no such item or text is no item of its own (empty, or holding a ";" or a blank).
    bool replace(std::size_t position, std::string_view text);
    // Builds the value from elements in their order: a kept piece with its whole segment, a new
    // identifier as it is. The k-th gap between two elements is the line's own k-th gap between two
    // pieces (stray ";" included), or ";" where the line has no more; what stood before the first
    // piece and after the last stays there. Elements naming every piece in order give the line
    // unchanged; a kept piece may appear twice or not at all. A line with no item gets the new
    // identifiers as append gives them. False on a NoValue line or a position past the last item.
    bool arrange(const std::vector<Element>& elements);

private:
    void parse();
    bool isPlain() const;
    // Replaces the bytes from..to of the line and parses it again.
    void splice(std::size_t from, std::size_t to, const std::string& with);

    std::string line_;
    std::string key_;
    Form form_ = Form::NoValue;
    std::size_t valueBegin_ = 0; // the value: after the prefix, up to the end
    std::size_t valueEnd_ = 0;
    std::vector<Piece> pieces_;
};
