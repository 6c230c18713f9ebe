#include "outlinereader.h"

#include "format/identifier.h"
#include "format/sectionline.h"
#include "outlineform.h"
#include "outlineproblems.h"

#include <cstring>
#include <istream>
#include <memory>

namespace {

using namespace outlineform;
using outlineproblems::quoted;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Read a block at a time: a line is looked at where it stands in the block, copied only when it
// runs over the block's end.
constexpr std::size_t kBlock = 1 << 20;

bool isLineBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmedEnd(std::string_view text) {
    while (!text.empty() && isLineBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigest(std::string_view text) {
    std::uint64_t value;
    return text == kNoLine || digestValue(text, value);
}

// Where the last "<" of text stands (text ends in ">"), npos for none; whole is set when what
// follows it is a canonical identifier. Most lines end in one, whose brackets are found without a look
// at each byte.
std::size_t lastIdOpen(std::string_view text, bool& whole) {
    constexpr std::size_t kBracketed = sectionline::kIdLength + 2;
    whole = text.size() >= kBracketed && text[text.size() - kBracketed] == kIdOpen &&
            isCanonicalUuid(text.substr(text.size() - kBracketed + 1, sectionline::kIdLength));
    if (whole)
        return text.size() - kBracketed;
    std::size_t open = text.rfind(kIdOpen);
    whole = open != std::string_view::npos && isCanonicalUuid(text.substr(open + 1, text.size() - open - 2));
    return open;
}

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t mixedWord(std::uint64_t hash, std::uint64_t word) {
    return ((hash ^ word) * kMultiplier) ^ (hash >> 29);
}

// Mixes the bytes of a block into hash: the reader's blocks are whole but for the last, so the same
// bytes give the same digest. Four lanes of eight bytes side by side, as one lane's multiplications
// would each wait on the one before.
std::uint64_t mixed(std::uint64_t hash, const char* bytes, std::size_t size) {
    std::uint64_t lanes[4] = {hash, hash + 1, hash + 2, hash + 3};
    std::size_t at = 0;
    for (; at + sizeof lanes <= size; at += sizeof lanes) {
        std::uint64_t words[4];
        std::memcpy(words, bytes + at, sizeof words);
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = mixedWord(lanes[lane], words[lane]);
    }
    for (std::uint64_t lane : lanes)
        hash = mixedWord(hash, lane);
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        hash = mixedWord(hash, word);
    }
    for (; at < size; ++at)
        hash = mixedWord(hash, static_cast<unsigned char>(bytes[at]));
    return (hash ^ size) * kMultiplier;
}

// What one line of an outline holds once its indent is known.
class LineReader {
public:
    LineReader(OutlineVisitor& visitor, std::vector<std::string>& problems)
        : visitor_(visitor), problems_(problems), before_(problems.size()) {}

    void take(std::string_view text, std::size_t number) {
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (number == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            text.remove_prefix(kByteOrderMark.size());
        std::size_t indent = text.find_first_not_of(' ');
        std::string_view rest = trimmedEnd(indent == std::string_view::npos ? "" : text.substr(indent));
        if (rest.empty())
            return;
        if (rest.front() == '\t')
            return fail(number, "a tab in the indent; indent with blanks, two a level");
        if (rest.front() == kComment)
            return comment(rest, number);
        if (indent % kIndent != 0)
            return fail(number,
                        "an indent of " + std::to_string(indent) + " blanks; indent two blanks a level");
        std::size_t depth = indent / kIndent;
        if (depth > open_.size())
            return fail(number, open_.empty() ? "indented, but no folder stands above it"
                                              : "indented more than one level under line " +
                                                    std::to_string(open_.back()));
        MenuOutline::Line line;
        if (!entry(rest, number, line))
            return;
        line.number = number;
        line.depth = depth;
        open_.resize(depth);
        open_.push_back(number);
        if (clean())
            visitor_.line(line);
    }

private:
    bool clean() const { return problems_.size() == before_; }

    void fail(std::size_t number, const std::string& what) {
        problems_.push_back(outlineproblems::atLine(number, what));
    }

    void comment(std::string_view text, std::size_t number) {
        if (text.substr(0, kSourcePrefix.size()) != kSourcePrefix)
            return;
        text.remove_prefix(kSourcePrefix.size());
        std::size_t blank = text.find(' ');
        std::string_view folder = text.substr(0, blank);
        std::string_view digest = blank == std::string_view::npos ? "" : text.substr(blank + 1);
        if (!isCanonicalUuid(folder) || !isDigest(digest))
            return fail(number, "cannot read what the outline was made from (" +
                                    std::string(kSourcePrefix.substr(2)) + "FOLDER DIGEST)");
        if (clean())
            visitor_.source(folder, digest);
    }

    bool entry(std::string_view text, std::size_t number, MenuOutline::Line& line) {
        using Kind = MenuOutline::Line::Kind;
        if (text.back() == kIdClose) {
            bool whole = false;
            std::size_t open = lastIdOpen(text, whole);
            if (open != std::string_view::npos) {
                std::string_view id = text.substr(open + 1, text.size() - open - 2);
                if (!whole) {
                    fail(number, quoted(id) + " is no identifier (8-4-4-4-12 hexadecimal digits)");
                    return false;
                }
                line.kind = Kind::Entry;
                line.id = id;
                line.label = trimmedEnd(text.substr(0, open));
                return true;
            }
        }
        if (isCanonicalUuid(text)) {
            line.kind = Kind::Entry;
            line.id = text;
            return true;
        }
        std::string_view mark = MenuOutline::kFolderMark;
        if (text.size() >= mark.size() && text.substr(text.size() - mark.size()) == mark) {
            line.kind = Kind::NewFolder;
            line.label = trimmedEnd(text.substr(0, text.size() - mark.size()));
            if (!line.label.empty())
                return true;
            fail(number, "a new folder needs a name before its \"/\"");
            return false;
        }
        fail(number, "cannot read " + quoted(text) +
                         ": an entry ends with its <identifier>, a new folder is a name and \"/\"");
        return false;
    }

    OutlineVisitor& visitor_;
    std::vector<std::string>& problems_;
    const std::size_t before_;
    std::vector<std::size_t> open_; // the number of the line last read at each depth, so far down as it goes
};

} // namespace

bool outlinereader::read(std::istream& in, std::vector<std::string>& problems, OutlineVisitor& visitor,
                         std::uint64_t* fingerprint) {
    constexpr std::size_t kMost = OutlineLines<MenuOutline::Line>::kMost;
    std::size_t before = problems.size();
    LineReader reader(visitor, problems);
    std::unique_ptr<char[]> block(new char[kBlock]);
    std::string carried; // the start of a line that runs over a block's end
    std::uint64_t hash = 0;
    std::size_t number = 1;
    // Each line as std::getline gives them: ended by a line feed, the last one also by the end.
    auto take = [&](std::string_view text) {
        if (number > kMost) {
            problems.push_back(outlineproblems::atLine(number, "more lines than an outline can hold"));
            return false;
        }
        reader.take(text, number++);
        return true;
    };
    bool going = true;
    while (going && in) {
        in.read(block.get(), static_cast<std::streamsize>(kBlock));
        auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        hash = mixed(hash, block.get(), got);
        std::string_view rest(block.get(), got);
        for (std::size_t end; going && (end = rest.find('\n')) != std::string_view::npos;) {
            if (carried.empty()) {
                going = take(rest.substr(0, end));
            } else {
                carried.append(rest.data(), end);
                going = take(carried);
                carried.clear();
            }
            rest.remove_prefix(end + 1);
        }
        if (going)
            carried.append(rest.data(), rest.size());
    }
    if (going && !carried.empty())
        take(carried);
    if (fingerprint)
        *fingerprint = hash;
    return problems.size() == before;
}
