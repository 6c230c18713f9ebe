#include "jsonlist.h"

#include "clijson.h"

#include <ostream>
#include <string>

void JsonList::add(const nlohmann::json& element) {
    out_ << before(!any_);
    any_ = true;
    // The library indents an array's element one step deeper than the array: each of the element's
    // own lines gets that step in front. A line feed in the text is always one between lines, as the
    // library writes one inside a string as an escape.
    const std::string text = clijson::dump(element);
    const std::string step = "  ";
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t feed = text.find('\n', from);
        std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        out_ << step;
        out_.write(text.data() + from, static_cast<std::streamsize>(end - from));
        from = end;
    }
}

void JsonList::finish() {
    out_ << end(any_);
}
