/*
 * Builds and recognizes two kinds of file name: a temporary name made from a time and an attempt
 * number, and a mkstemp pattern derived from the file it replaces. Each builder has a matching
 * test that uses the same constants, so changing a constant changes both sides. The clock behind
 * nameTime is one value shared by the whole process.
 */
#include "tempnames.h"

#include <utility>

namespace tempnames {

namespace {

constexpr std::string_view kTempPrefix = "velmora_";
constexpr std::string_view kTempSuffix = ".temp";
constexpr std::string_view kFreshInfix = ".velmora-";
constexpr std::size_t kFreshRandom = 6; // the XXXXXX of the pattern

bool allDigits(std::string_view text) {
    // An empty part is no number, so "velmora_5_.temp" is refused.
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool isAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::function<std::time_t()>& nameClock() {
    static std::function<std::time_t()> clock;
    return clock;
}

} // namespace

std::string tempName(std::time_t now, int attempt) {
    std::string name = std::string(kTempPrefix) + std::to_string(static_cast<long long>(now));
    if (attempt > 0)
        name += "_" + std::to_string(attempt);
    return name + std::string(kTempSuffix);
}

std::time_t nameTime() {
    const std::function<std::time_t()>& clock = nameClock();
    return clock ? clock() : std::time(nullptr);
}

void setNameClock(std::function<std::time_t()> clock) {
    nameClock() = std::move(clock);
}

bool isTempName(std::string_view name) {
    // The length check comes first so that the substr arithmetic below cannot wrap; <= also asks
    // for at least one character in the middle, so the 13 characters of "velmora_.temp" are not
    // enough.
    if (name.size() <= kTempPrefix.size() + kTempSuffix.size() ||
        name.substr(0, kTempPrefix.size()) != kTempPrefix ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
        return false;
    std::string_view middle =
        name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
    // Only the first underscore splits: "12_3" gives "12" and "3", while "12_3_4" leaves "3_4",
    // which allDigits refuses.
    std::size_t underscore = middle.find('_');
    if (underscore == std::string_view::npos)
        return allDigits(middle);
    return allDigits(middle.substr(0, underscore)) && allDigits(middle.substr(underscore + 1));
}

std::string freshPattern(std::string_view base) {
    return "." + std::string(base) + std::string(kFreshInfix) + std::string(kFreshRandom, 'X');
}

bool isFreshName(std::string_view name, std::string_view base) {
    std::string head = "." + std::string(base) + std::string(kFreshInfix);
    // With base "tree" the head is 14 characters long, so a name must have exactly 20 to pass.
    if (name.size() != head.size() + kFreshRandom || name.substr(0, head.size()) != head)
        return false;
    for (char c : name.substr(head.size())) {
        if (!isAlphanumeric(c))
            return false;
    }
    return true;
}

} // namespace tempnames
