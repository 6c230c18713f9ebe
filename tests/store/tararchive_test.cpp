/*
 * Writes tar archives in memory, damages or cuts some of them, and checks what the reader makes of
 * them. archiveOf builds the bytes with writeMember and writeEnd; transcript then reads them back
 * into one string, which is compared with the expected text. The offsets in the cases follow the
 * tar layout: a header of 512 bytes, then the content padded to a multiple of 512. What the writer
 * must refuse is tested apart, on a buffer with limited room.
 */
#include "durable/fdreadbuf.h"
#include "durable/uniquefd.h"
#include "format/tararchive.h"
#include "format/tarreader.h"
#include "storetest.h"

#include <cstdio>
#include <fcntl.h>
#include <sstream>

namespace {

struct Entry {
    std::string name;
    std::string content;
    char type = '0';
};

// The size in each header is taken from the content itself, so the two agree. A failed write marks
// the test as failed but does not stop it: the bytes written so far are still returned.
std::string archiveOf(const std::vector<Entry>& entries) {
    std::stringbuf out;
    for (const Entry& entry : entries) {
        tararchive::Header header;
        header.name = entry.name;
        header.size = entry.content.size();
        header.type = entry.type;
        std::stringbuf content(entry.content);
        EXPECT_EQ(tararchive::writeMember(out, header, content), tararchive::WriteResult::Written);
    }
    EXPECT_TRUE(tararchive::writeEnd(out));
    return out.str();
}

// What a reader makes of the archive in in: a line per member, its content when it was copied (every
// member whose name does not start with "skip"), and how the archive ended.
std::string transcript(std::streambuf& in) {
    TarReader reader(in);
    tararchive::Header header;
    std::string lines, error;
    for (;;) {
        switch (reader.next(header, error)) {
        case TarReader::Next::End:
            return lines + "end\n";
        case TarReader::Next::Broken:
            return lines + "broken: " + error + "\n";
        case TarReader::Next::Member:
            break;
        }
        lines += header.name + (header.regular() ? "" : " (not regular)");
        // The content of a skipped member is left unread, so the following call of next has to get
        // past it. A cut inside it therefore shows as Broken there, while a cut in a copied member
        // shows as CutShort here.
        if (header.name.rfind("skip", 0) != 0) {
            std::stringbuf content;
            TarReader::Copy copied = reader.copyContent(content);
            lines += "=" + content.str();
            if (copied == TarReader::Copy::CutShort)
                return lines + " cut short\n";
        }
        lines += "\n";
    }
}

// The header at at sealed again: its checksum made right for the bytes it holds now.
void reseal(std::string& archive, std::size_t at) {
    unsigned sum = 0;
    // The checksum's own eight bytes, 148 to 155, count as blanks. The others are added as
    // unsigned, since a byte above 127 could otherwise lower the sum.
    for (std::size_t k = 0; k < tararchive::kBlock; ++k)
        sum += k >= 148 && k < 156 ? unsigned{' '} : static_cast<unsigned char>(archive[at + k]);
    char field[8];
    // The largest possible sum, 512 times 255 or 130560, is 377000 in octal, so six digits always
    // suffice. The explicit length below is needed because the ending starts with a NUL.
    std::snprintf(field, sizeof field, "%06o", sum);
    archive.replace(at + 148, 8, std::string(field, 6) + std::string("\0 ", 2));
}

// A header block with one byte changed, resealed or not.
struct Damage {
    const char* what;
    std::size_t at;
    char byte;
    bool resealed;
};

void PrintTo(const Damage& c, std::ostream* out) {
    *out << c.what;
}

class DamagedHeader : public ::testing::TestWithParam<Damage> {};

// A header whose checksum does not hold is no header, wherever the damage lies: the reader must not
// rely on a later check (a name no restore looks for, a size past the end) to refuse it.
TEST_P(DamagedHeader, IsNoTarArchive) {
    std::string archive = archiveOf({{"a", "x"}});
    // The untouched archive has to read well first, or a refusal further down would say nothing
    // about the damage.
    std::stringbuf whole(archive);
    ASSERT_EQ(transcript(whole), "a=x\nend\n");
    ASSERT_NE(archive[GetParam().at], GetParam().byte);
    archive[GetParam().at] = GetParam().byte;
    if (GetParam().resealed)
        reseal(archive, 0);
    std::stringbuf in(archive);
    EXPECT_EQ(transcript(in), "broken: it is no tar archive\n");
}

// The archive starts with its header, so these are offsets into it: mode from 100, size from 124,
// time from 136, checksum from 148, type at 156, magic from 257. The last two cases are resealed
// so that the checksum holds and the magic or the size itself has to give the damage away.
INSTANTIATE_TEST_SUITE_P(Tar, DamagedHeader,
                         ::testing::Values(Damage{"the name", 0, 'b', false},
                                           Damage{"the mode field, the checksum left alone", 104, '1', false},
                                           Damage{"the size field", 124, '1', false},
                                           Damage{"the time field", 136, '7', false},
                                           Damage{"the type field", 156, '5', false},
                                           Damage{"the checksum itself", 150, '7', false},
                                           Damage{"no magic, resealed", 257, 'x', true},
                                           Damage{"a size that is no number, resealed", 130, 'x', true}));

struct Ending {
    const char* what;
    std::vector<Entry> entries;
    std::size_t cutAt; // bytes of the archive kept; 0 for all of it
    std::string transcript;
};

void PrintTo(const Ending& c, std::ostream* out) {
    *out << c.what;
}

class ArchiveEnding : public StoreTest, public ::testing::WithParamInterface<Ending> {
protected:
    std::string archive() const {
        std::string bytes = archiveOf(GetParam().entries);
        return GetParam().cutAt ? bytes.substr(0, GetParam().cutAt) : bytes;
    }
};

// Longer than one block: it fills 512 bytes and 88 of the next block, which leaves 424 bytes of
// padding.
const std::string long600(600, 'y');

// Read from memory and from a file, where skipping seeks: the same members and the same end.
TEST_P(ArchiveEnding, IsFoundFromMemoryAndFromAFile) {
    std::stringbuf memory(archive());
    EXPECT_EQ(transcript(memory), GetParam().transcript) << "from memory";
    root.write("/archive.tar", archive());
    // The buffer reads through this descriptor, so fd is declared before it and is destroyed after
    // it.
    UniqueFd fd(open(root.at("/archive.tar").c_str(), O_RDONLY));
    FdReadBuf file(fd.get());
    EXPECT_EQ(transcript(file), GetParam().transcript) << "from a file";
}

// A cut at 612 keeps the header and 100 bytes of content. Content of 600 bytes ends at 1112 and
// its padding at 1536, so 1200 lies in the padding: a copied member is then given whole and the
// cut shows only at the next step. A member of one byte takes 1024 bytes with its header, so a cut
// at 1300 keeps 276 bytes of the second header.
INSTANTIATE_TEST_SUITE_P(
    Tar, ArchiveEnding,
    ::testing::Values(Ending{"whole, members copied and skipped",
                             {{"a", "x"}, {"skip-b", long600}, {"c", ""}, {"d", long600}},
                             0,
                             "a=x\nskip-b\nc=\nd=" + long600 + "\nend\n"},
                      Ending{"no members", {}, 0, "end\n"},
                      Ending{"cut inside a copied member",
                             {{"a", long600}},
                             612,
                             "a=" + long600.substr(0, 100) + " cut short\n"},
                      Ending{"cut inside a skipped member",
                             {{"skip-a", long600}, {"b", "x"}},
                             612,
                             "skip-a\nbroken: a member is cut short\n"},
                      Ending{"cut in a skipped member's padding",
                             {{"skip-a", long600}},
                             1200,
                             "skip-a\nbroken: a member is cut short\n"},
                      Ending{"cut in a copied member's padding",
                             {{"a", long600}},
                             1200,
                             "a=" + long600 + "\nbroken: a member is cut short\n"},
                      Ending{"cut before the end block",
                             {{"a", "x"}},
                             1024,
                             "a=x\nbroken: it ends before the archive's end\n"},
                      Ending{"cut inside a header",
                             {{"a", "x"}, {"b", "y"}},
                             1300,
                             "a=x\nbroken: it ends before the archive's end\n"}));

TEST(TarReader, TellsRegularFilesFromOtherMembers) {
    std::stringbuf in(archiveOf({{"link", "", '2'}, {"folder", "", '5'}, {"old", "x", '\0'}, {"file", "x"}}));
    EXPECT_EQ(transcript(in), "link (not regular)=\nfolder (not regular)=\nold=x\nfile=x\nend\n");
}

// Takes at most room bytes, as a full disk would.
class FullBuf : public std::streambuf {
public:
    explicit FullBuf(std::size_t room) : room_(room) {}

protected:
    // No put area is set, so each byte written arrives here and room_ counts down exactly to the
    // first refusal.
    int_type overflow(int_type c) override {
        if (room_ == 0)
            return traits_type::eof();
        --room_;
        return traits_type::not_eof(c);
    }

private:
    std::size_t room_;
};

// The size is given apart from the content so that the two can disagree, which must be told from a
// plain failure. With room for 700 bytes, the header fits and 188 of the 600 content bytes do.
TEST(TarWriter, RefusesWhatTheFormCannotHoldAndContentThatIsNotItsSize) {
    struct {
        const char* what;
        std::string name;
        unsigned long long size;
        std::string content;
        std::size_t room;
        tararchive::WriteResult result;
    } cases[] = {
        {"a name of 100 bytes", std::string(100, 'n'), 1, "x", 4096, tararchive::WriteResult::Written},
        {"a name of 101 bytes", std::string(101, 'n'), 1, "x", 4096, tararchive::WriteResult::Failed},
        {"a name holding a NUL", std::string("a\0b", 3), 1, "x", 4096, tararchive::WriteResult::Failed},
        {"a content cut short", "a", 2, "x", 4096, tararchive::WriteResult::ContentDiffers},
        {"a content that grew", "a", 1, "xy", 4096, tararchive::WriteResult::ContentDiffers},
        {"no room for the header", "a", 1, "x", 100, tararchive::WriteResult::Failed},
        {"no room for the content", "a", 600, long600, 700, tararchive::WriteResult::Failed},
        {"no room for the padding", "a", 600, long600, 1100, tararchive::WriteResult::Failed},
    };
    for (const auto& c : cases) {
        tararchive::Header header;
        header.name = c.name;
        header.size = c.size;
        std::stringbuf content(c.content);
        FullBuf out(c.room);
        EXPECT_EQ(tararchive::writeMember(out, header, content), c.result) << c.what;
    }
    // The end takes more than one block, so room for exactly one must make writeEnd fail.
    FullBuf noEnd(tararchive::kBlock);
    EXPECT_FALSE(tararchive::writeEnd(noEnd));
}

} // namespace
