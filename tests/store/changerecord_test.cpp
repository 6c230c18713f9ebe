/*
 * Checks the text form of a ChangeRecord in both directions. One test fills a record with awkward
 * values, writes it with text(), reads it back and compares the fields. A table then feeds
 * hand-written text to read() and checks what it keeps and which of the flags isChange and whole
 * it sets. Damaged text is not refused outright: read() still returns a record, and the flags tell
 * how far it can be used.
 */
#include "durable/filestate.h"
#include "history/changerecord.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

ChangeRecord readText(const std::string& text) {
    std::istringstream in(text);
    return ChangeRecord::read(in);
}

// Builds the state of a file that exists, always on the same device. A default FileState, written
// {} below, stands for a file that was absent.
safefile::FileState state(long long inode, long long size, long long modified) {
    safefile::FileState s;
    s.exists = true;
    s.device = 2049;
    s.inode = static_cast<ino_t>(inode);
    s.size = static_cast<off_t>(size);
    s.modified = modified;
    return s;
}

TEST(ChangeRecord, ReadsBackWhatItWrites) {
    ChangeRecord record;
    record.when = 1700000000;
    // The line feed would start a new key in the text, so it is written as a blank and does not
    // come back. The phone path below has one as well, but there it must survive exactly.
    record.change = "create folder Two\nLines in Main Menu";
    record.undoes = 3;
    record.phone = "/phone with blanks/a\\b\nc/UserMenuTree";
    record.holdsAll = false;
    auto target = [](ChangeRecord::Step step, const std::string& name, const std::string& fresh,
                     const safefile::FileState& before) {
        ChangeRecord::Target made;
        made.step = step;
        made.name = name;
        made.fresh = fresh;
        made.before = before;
        return made;
    };
    // Targets 2 and 3 both append to UserRegistry, and only the second gets appended bytes. Bytes
    // matched to the first append of that name would therefore show up as a difference at index 2.
    // The last path contains a blank, so a reader that stopped at blanks would cut it.
    record.targets = {
        target(ChangeRecord::Step::Replace, "UserMenuTree", "/am/.UserMenuTree.velmora-Ab12Cd", {}),
        target(ChangeRecord::Step::Remove, "UserRegistry", "", {}),
        target(ChangeRecord::Step::Append, "UserRegistry", "", state(7, 880, 1700000000123456789)),
        target(ChangeRecord::Step::Append, "UserRegistry", "", {}),
        target(ChangeRecord::Step::Replace, "UserRegistry", "/am 2/.UserRegistry.velmora-x1", {})};
    // The fresh file by its device and inode, and an append's bytes, line feeds and "\" among them.
    record.targets[4].freshKnown = true;
    record.targets[4].freshDevice = 2049;
    record.targets[4].freshInode = 77;
    record.targets[3].appendedKnown = true;
    record.targets[3].appended = "\n[x]\nName = a\\b c\nType = 1\n";
    // Covers a full state, one whose time is unknown and an absent file, since each has to read
    // back as equal to what was written.
    record.left = {{"UserMenuTree", state(140, 4242, 1700000000987654321)},
                   {"UserRegistry", state(7, 1200, safefile::FileState::kUnknownTime)},
                   {"InstalledDB", {}}};
    std::string text = record.text();
    // rfind() with position 0 can match at the start only, so this asks whether the text begins
    // with these lines.
    EXPECT_EQ(text.rfind("when 1700000000\nchange create folder Two Lines in Main Menu\nundoes 3\nphone ", 0),
              0u)
        << "the keys older versions have come first, as they always stood:\n"
        << text;
    ChangeRecord back = readText(text);
    EXPECT_TRUE(back.whole);
    EXPECT_TRUE(back.isChange);
    EXPECT_EQ(back.when, record.when);
    EXPECT_EQ(back.change, "create folder Two Lines in Main Menu");
    EXPECT_EQ(back.undoes, 3);
    EXPECT_EQ(back.phone, record.phone);
    EXPECT_FALSE(back.holdsAll);
    ASSERT_EQ(back.targets.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(back.targets[k].step, record.targets[k].step) << k;
        EXPECT_EQ(back.targets[k].name, record.targets[k].name) << k;
        EXPECT_EQ(back.targets[k].fresh, record.targets[k].fresh) << k;
        EXPECT_EQ(back.targets[k].before, record.targets[k].before) << k;
        // The known flags are compared too, so a part that was never recorded must come back as
        // unknown and not as a zero or an empty value.
        EXPECT_EQ(back.targets[k].freshKnown, record.targets[k].freshKnown) << k;
        EXPECT_EQ(back.targets[k].freshDevice, record.targets[k].freshDevice) << k;
        EXPECT_EQ(back.targets[k].freshInode, record.targets[k].freshInode) << k;
        EXPECT_EQ(back.targets[k].appendedKnown, record.targets[k].appendedKnown) << k;
        EXPECT_EQ(back.targets[k].appended, record.targets[k].appended) << k;
    }
    ASSERT_EQ(back.left.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(back.leftOf(record.left[k].name)->state, record.left[k].state) << k;
    EXPECT_EQ(back.leftOf("SysRegistry"), nullptr);
}

// The flags are separate because a record may describe a change and yet be incomplete. The last
// two members count the entries read() keeps, even from a record that is not whole.
struct ReadCase {
    const char* what;
    std::string text;
    bool isChange;
    bool whole;
    std::size_t targets;
    std::size_t left;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.what;
}

class ChangeRecordRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ChangeRecordRead, TellsAWholeRecordFromWhatIsNone) {
    const ReadCase& c = GetParam();
    ChangeRecord record = readText(c.text);
    EXPECT_EQ(record.isChange, c.isChange);
    EXPECT_EQ(record.whole, c.whole);
    EXPECT_EQ(record.targets.size(), c.targets);
    EXPECT_EQ(record.left.size(), c.left);
}

// The sound opening lines most cases share. It stops before the steps and before "end", so a case
// adds just the lines it is about.
const std::string head = "when 5\nchange add 1 item to Games\nphone /am/UserMenuTree\nholds all\n";

// A change needs a numeric "when" and a "change" line; a whole record also needs "end" and no
// malformed line. A broken step is still counted: "replace UserMenuTree" without its path gives
// one target but not a whole record. A broken "left" line is dropped, so "1 2 x 4" leaves none, as
// do five numbers in place of four. Appended bytes belong to an append of the same name before
// them. An unknown key such as "colour" does no harm, so new keys can be added without older
// readers rejecting the record.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChangeRecordRead,
    ::testing::Values(
        ReadCase{"a version made before records", "when 5\nchange add 1 item to Games\n", true, false, 0, 0},
        ReadCase{"whole", head + "replace UserMenuTree /am/.f\nleft UserMenuTree 1 2 3 4\nend\n", true, true,
                 1, 1},
        ReadCase{"cut short before its end", head + "replace UserMenuTree /am/.f\nleft UserMenuTree 1 2",
                 true, false, 1, 0},
        ReadCase{"a state that is no number", head + "left UserMenuTree 1 2 x 4\nend\n", true, false, 0, 0},
        ReadCase{"a state with a field too many", head + "left UserMenuTree 1 2 3 4 5\nend\n", true, false, 0,
                 0},
        ReadCase{"a replace without its fresh file", head + "replace UserMenuTree\nend\n", true, false, 1, 0},
        ReadCase{"an append without its state before", head + "append UserRegistry\nend\n", true, false, 1,
                 0},
        ReadCase{"a fresh file's device that is no number", head + "replace UserMenuTree 2x 3 /am/.f\nend\n",
                 true, false, 1, 0},
        ReadCase{"a fresh file's device and inode without its path", head + "replace UserMenuTree 2 3\nend\n",
                 true, false, 1, 0},
        ReadCase{"appended bytes of no append before them",
                 head + "replace UserRegistry /am/.f\nappended UserRegistry x\nend\n", true, false, 1, 0},
        ReadCase{"appended bytes of another file's append",
                 head + "append UserRegistry absent\nappended UserMenuTree x\nend\n", true, false, 1, 0},
        ReadCase{"keys it does not know", head + "colour blue\nend\n", true, true, 0, 0},
        ReadCase{"no change", "when 5\nend\n", false, false, 0, 0},
        ReadCase{"a time that is no number", "when soon\nchange add\nend\n", false, false, 0, 0},
        ReadCase{"nothing", "", false, false, 0, 0}));

} // namespace
