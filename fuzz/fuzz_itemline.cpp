// The item-line edits on arbitrary bytes. Byte 0 chooses the line: even, one of mixed spellings built
// from the bytes that follow; odd, "Items" and the bytes up to the first line feed, as they stand. The
// bytes after that choose up to four edits, made one after the other; each must keep the property
// (tests/support/itemlineedits.h): the intended items, every other byte kept, refusals change nothing.
// Before the edits the line is split in place, by the shortcut for the store's own form and without it,
// and both must agree with the line's own split.
#include "format/itemline.h"
#include "itemlineedits.h"
#include "scratchroot.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Choices from the fuzzer's bytes; 0 once they run out.
class ByteChoices {
public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    unsigned next(unsigned bound) { return at_ < size_ ? data_[at_++] % bound : 0; }
    void skip(std::size_t count) { at_ = std::min(size_, at_ + count); }
    const std::uint8_t* rest() const { return data_ + at_; }
    std::size_t left() const { return size_ - at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    ByteChoices choices(data + 1, size - 1);
    itemlineedits::Pick pick = [&choices](unsigned bound) { return choices.next(bound); };
    std::string line;
    if (data[0] % 2 == 0) {
        line = itemlineedits::randomLine(pick);
    } else {
        std::string tail(reinterpret_cast<const char*>(choices.rest()), choices.left());
        tail = tail.substr(0, tail.find('\n'));
        choices.skip(tail.size() + 1);
        line = "Items" + tail;
    }
    std::vector<std::string_view> seen, split;
    const bool takes = ItemLine::itemsOf(line, seen);
    if (takes != ItemLine::itemsOfAnyForm(line, split) || seen != split)
        scratchroot::fail("the shortcut for the store's own form splits otherwise than any form");
    if (std::vector<std::string>(seen.begin(), seen.end()) != ItemLine(line).items() ||
        takes != ItemLine(line).takesItems())
        scratchroot::fail("the items split in place differ from the line's own");
    for (unsigned edits = 1 + data[0] / 2 % 4; edits > 0; --edits) {
        itemlineedits::Edit edit = itemlineedits::randomEdit(ItemLine(line).size(), pick);
        std::string wrong = itemlineedits::check(line, edit);
        if (!wrong.empty())
            scratchroot::fail(wrong);
        ItemLine next(line);
        itemlineedits::apply(next, edit);
        line = next.text();
    }
    return 0;
}
