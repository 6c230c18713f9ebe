#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string_view>

// The lines of an outline held compactly: a million of them are read at once, so each is a few
// numbers and two pointers into text kept elsewhere, and is given out whole (Line) when asked for.
// Line is MenuOutline::Line: its views must hold while the lines do.
template <typename Line> class OutlineLines {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    std::size_t size() const { return packed_.size(); }
    bool empty() const { return packed_.empty(); }
    void clear() { packed_.clear(); }
    // The largest count of lines, line number and depth the compact form holds.
    static constexpr std::size_t kMost = kNone - 1;

    // Keeps line; its number, depth and parent (npos aside) are at most kMost, its id canonical or
    // empty.
    void push_back(const Line& line) {
        Packed packed;
        packed.id = line.id.data();
        packed.label = line.label.data();
        packed.labelSize = line.label.size();
        packed.idSize = static_cast<std::uint8_t>(line.id.size());
        packed.number = static_cast<std::uint32_t>(line.number);
        packed.depth = static_cast<std::uint32_t>(line.depth);
        packed.parent = line.parent == npos ? kNone : static_cast<std::uint32_t>(line.parent);
        packed.kind = line.kind;
        packed_.push_back(packed);
    }

    Line operator[](std::size_t i) const {
        const Packed& packed = packed_[i];
        Line line;
        line.kind = packed.kind;
        line.number = packed.number;
        line.depth = packed.depth;
        line.parent = packed.parent == kNone ? npos : packed.parent;
        line.id = std::string_view(packed.id, packed.idSize);
        line.label = std::string_view(packed.label, packed.labelSize);
        return line;
    }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Line;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Line;

        const_iterator(const OutlineLines& lines, std::size_t at) : lines_(&lines), at_(at) {}
        Line operator*() const { return (*lines_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const OutlineLines* lines_;
        std::size_t at_;
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

private:
    struct Packed {
        const char* id;
        const char* label;
        std::size_t labelSize;
        std::uint32_t number;
        std::uint32_t depth;
        std::uint32_t parent;
        std::uint8_t idSize; // an identifier is canonical text (36 bytes) or none
        typename Line::Kind kind;
    };

    std::deque<Packed> packed_; // a deque: a million lines grow without being moved
};
