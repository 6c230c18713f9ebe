// The name decoder on arbitrary bytes: always well-formed UTF-8, unchanged for UTF-8, and the same
// text every time.
#include "namedecoding.h"
#include "scratchroot.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text = namedecoding::toUtf8(bytes);
    if (!namedecoding::isUtf8(text))
        scratchroot::fail("the decoded name is no UTF-8");
    if (namedecoding::isUtf8(bytes) && text != bytes)
        scratchroot::fail("a UTF-8 name changed");
    if (namedecoding::toUtf8(text) != text)
        scratchroot::fail("decoding the text again changes it");
    return 0;
}
