// The backup reader on arbitrary bytes: it either refuses them or gives members that, written again,
// read back the same; a written archive of any members reads back to those members.
#include "scratchroot.h"
#include "tararchive.h"

#include <cstdint>
#include <sstream>

namespace {

bool same(const std::vector<tararchive::Member>& a, const std::vector<tararchive::Member>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].name != b[k].name || a[k].content != b[k].content)
            return false;
    }
    return true;
}

void roundTrip(const std::vector<tararchive::Member>& members) {
    std::stringbuf written;
    if (!tararchive::write(written, members))
        return; // a name too long for the form
    std::istringstream in(written.str());
    std::vector<tararchive::Member> again;
    std::string error;
    if (!tararchive::read(in, again, error))
        scratchroot::fail("an archive written here does not read back: " + error);
    if (!same(members, again))
        scratchroot::fail("an archive written here reads back other members");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    std::vector<tararchive::Member> members;
    std::string error;
    if (tararchive::read(in, members, error)) {
        for (tararchive::Member& member : members)
            member.name.resize(std::min<std::size_t>(member.name.size(), 100));
        roundTrip(members);
    } else if (error.empty()) {
        scratchroot::fail("a refused archive gives no reason");
    }
    // The bytes themselves as one member's content and name.
    roundTrip({{bytes.substr(0, 100), bytes, 0644, 0}});
    return 0;
}
