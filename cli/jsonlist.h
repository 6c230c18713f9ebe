#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string_view>

// A JSON array written element by element, byte for byte as clijson::print writes the whole array, so
// that a list of many long elements (a check's findings) is never held as one document. Each element is
// still written by the JSON library; only the brackets and commas between them are written here.
class JsonList {
public:
    explicit JsonList(std::ostream& out) : out_(out) {}

    // Writes element as the next one of the list.
    void add(const nlohmann::json& element);
    // Ends the list and its line; an empty list is "[]".
    void finish();

    // What stands before an element: the list's opening before the first, a comma between two. A list
    // that lays its elements out itself (tree's) writes these too.
    static std::string_view before(bool first) { return first ? "[\n" : ",\n"; }
    // What ends a list and its line, after its last element or for one with none.
    static std::string_view end(bool any) { return any ? "\n]\n" : "[]\n"; }

private:
    std::ostream& out_;
    bool any_ = false;
};
