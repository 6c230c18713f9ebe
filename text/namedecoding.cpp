#include "namedecoding.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace namedecoding {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// What a lead byte asks of the bytes after it: how many bytes the sequence has (0 for a byte that
// cannot lead one) and the range its second byte must fall in; the later ones are 0x80 to 0xBF. The
// ranges of the Unicode standard's table of well-formed sequences: no overlong forms, no surrogates,
// nothing past U+10FFFF.
struct Lead {
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
};

Lead leadOf(unsigned char byte) {
    Lead lead;
    if (byte < 0x80)
        lead.length = 1;
    else if (byte >= 0xC2 && byte <= 0xDF)
        lead.length = 2;
    else if (byte >= 0xE0 && byte <= 0xEF)
        lead.length = 3;
    else if (byte >= 0xF0 && byte <= 0xF4)
        lead.length = 4;
    if (byte == 0xE0)
        lead.low = 0xA0;
    else if (byte == 0xED)
        lead.high = 0x9F;
    else if (byte == 0xF0)
        lead.low = 0x90;
    else if (byte == 0xF4)
        lead.high = 0x8F;
    return lead;
}

// How many bytes at the start of bytes belong to one sequence: the whole well-formed sequence, or for
// a broken one the lead byte with the bytes after it that could still have continued it (so one
// break gives one U+FFFD). whole tells which.
std::size_t sequenceAt(std::string_view bytes, bool& whole) {
    auto at = [&bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    Lead lead = leadOf(at(0));
    whole = lead.length == 1;
    if (lead.length <= 1)
        return 1;
    std::size_t k = 1;
    if (k < bytes.size() && at(k) >= lead.low && at(k) <= lead.high) {
        for (++k; k < lead.length && k < bytes.size() && at(k) >= 0x80 && at(k) <= 0xBF; ++k) {
        }
    }
    whole = k == lead.length;
    return k;
}

std::string withReplacements(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + 8);
    while (!bytes.empty()) {
        bool whole = false;
        std::size_t length = sequenceAt(bytes, whole);
        if (whole)
            text.append(bytes.substr(0, length));
        else
            text.append(kReplacement);
        bytes.remove_prefix(length);
    }
    return text;
}

// The whole of bytes decoded from GBK; false when any byte does not decode (or no GBK converter is
// installed).
bool fromGbk(std::string_view bytes, std::string& text) {
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    static iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> in(bytes.begin(), bytes.end());
    std::vector<char> out(bytes.size() * 2 + 4); // a GBK character of two bytes takes at most three
    char* inPlace = in.data();
    char* outPlace = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    if (iconv(converter, &inPlace, &inLeft, &outPlace, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0)
        return false;
    text.assign(out.data(), out.size() - outLeft);
    return isUtf8(text);
}

} // namespace

bool isUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        bool whole = false;
        bytes.remove_prefix(sequenceAt(bytes, whole));
        if (!whole)
            return false;
    }
    return true;
}

std::string toUtf8(std::string_view name) {
    if (isUtf8(name))
        return std::string(name);
    std::string text;
    if (fromGbk(name, text))
        return text;
    return withReplacements(name);
}

} // namespace namedecoding
