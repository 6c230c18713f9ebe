// The backup reader on arbitrary bytes: it either refuses them with a reason or gives members that,
// written again, read back the same; an archive written of any members reads back to those members.
#include "format/tararchive.h"
#include "format/tarreader.h"
#include "scratchroot.h"

#include <cstdint>
#include <sstream>

namespace {

struct Member {
    std::string name;
    std::string content;
};

// The regular members of the archive in bytes, their contents read whole; false with error when the
// reader refuses the archive.
bool readAll(const std::string& bytes, std::vector<Member>& members, std::string& error) {
    std::stringbuf in(bytes);
    TarReader reader(in);
    tararchive::Header header;
    for (;;) {
        TarReader::Next next = reader.next(header, error);
        if (next != TarReader::Next::Member)
            return next == TarReader::Next::End;
        if (!header.regular())
            continue;
        std::stringbuf content;
        if (reader.copyContent(content) != TarReader::Copy::Copied) {
            error = "a member is cut short";
            return false;
        }
        members.push_back({header.name, content.str()});
    }
}

bool same(const std::vector<Member>& a, const std::vector<Member>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].name != b[k].name || a[k].content != b[k].content)
            return false;
    }
    return true;
}

void roundTrip(const std::vector<Member>& members) {
    std::stringbuf written;
    for (const Member& member : members) {
        tararchive::Header header;
        header.name = member.name;
        header.size = member.content.size();
        std::stringbuf content(member.content);
        if (tararchive::writeMember(written, header, content) != tararchive::WriteResult::Written)
            return; // a name the form cannot keep
    }
    if (!tararchive::writeEnd(written))
        scratchroot::fail("the end of an archive in memory cannot be written");
    std::vector<Member> again;
    std::string error;
    if (!readAll(written.str(), again, error))
        scratchroot::fail("an archive written here does not read back: " + error);
    if (!same(members, again))
        scratchroot::fail("an archive written here reads back other members");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<Member> members;
    std::string error;
    if (readAll(bytes, members, error)) {
        for (Member& member : members)
            member.name.resize(std::min<std::size_t>(member.name.size(), 100));
        roundTrip(members);
    } else if (error.empty()) {
        scratchroot::fail("a refused archive gives no reason");
    }
    // The bytes themselves as one member's content and name.
    roundTrip({{bytes.substr(0, 100), bytes}});
    return 0;
}
