#include "outlinereader.h"

#include "format/blocklinereader.h"
#include "format/chunkedlines.h"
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

// Mixes bytes into hash: a chunk's, whose ends stand where they stand for the same bytes, so the
// same bytes give the same digest. Four lanes of eight bytes side by side, as one lane's multiplications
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

// What one line of an outline holds that can be told without the lines before it, as a thread
// beside the reader's may tell it: the views are of the line.
struct ParsedLine {
    enum class Kind : std::uint8_t {
        Nothing, // blank, or a comment
        Problem, // in problem, whatever stands before it
        Source,  // first is the folder, second the digest
        Entry,   // at depth: read (first its id, second its label) or not (problem)
    };
    static constexpr std::uint32_t kNoProblem = static_cast<std::uint32_t>(-1);

    Kind kind = Kind::Nothing;
    MenuOutline::Line::Kind entry = MenuOutline::Line::Kind::Entry;
    std::uint32_t problem = kNoProblem; // in the problems it was parsed with
    std::size_t depth = 0;
    std::string_view first;
    std::string_view second;
};

// Parses lines one at a time; a problem's text, without its line's number, goes into problems.
class LineParser {
public:
    explicit LineParser(std::vector<std::string>& problems) : problems_(problems) {}

    // text is the file's first line when first is set: a byte order mark there is passed over.
    ParsedLine parse(std::string_view text, bool first) {
        ParsedLine parsed;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (first && text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            text.remove_prefix(kByteOrderMark.size());
        std::size_t indent = text.find_first_not_of(' ');
        std::string_view rest = trimmedEnd(indent == std::string_view::npos ? "" : text.substr(indent));
        if (rest.empty())
            return parsed;
        if (rest.front() == '\t')
            return problem(parsed, ParsedLine::Kind::Problem,
                           "a tab in the indent; indent with blanks, two a level");
        if (rest.front() == kComment)
            return comment(rest, parsed);
        if (indent % kIndent != 0)
            return problem(parsed, ParsedLine::Kind::Problem,
                           "an indent of " + std::to_string(indent) + " blanks; indent two blanks a level");
        parsed.kind = ParsedLine::Kind::Entry;
        parsed.depth = indent / kIndent;
        entry(rest, parsed);
        return parsed;
    }

private:
    ParsedLine& problem(ParsedLine& parsed, ParsedLine::Kind kind, std::string what) {
        parsed.kind = kind;
        parsed.problem = static_cast<std::uint32_t>(problems_.size());
        problems_.push_back(std::move(what));
        return parsed;
    }

    ParsedLine& comment(std::string_view text, ParsedLine& parsed) {
        if (text.substr(0, kSourcePrefix.size()) != kSourcePrefix)
            return parsed;
        text.remove_prefix(kSourcePrefix.size());
        std::size_t blank = text.find(' ');
        std::string_view folder = text.substr(0, blank);
        std::string_view digest = blank == std::string_view::npos ? "" : text.substr(blank + 1);
        if (!isCanonicalUuid(folder) || !isDigest(digest))
            return problem(parsed, ParsedLine::Kind::Problem,
                           "cannot read what the outline was made from (" +
                               std::string(kSourcePrefix.substr(2)) + "FOLDER DIGEST)");
        parsed.kind = ParsedLine::Kind::Source;
        parsed.first = folder;
        parsed.second = digest;
        return parsed;
    }

    void entry(std::string_view text, ParsedLine& parsed) {
        using Kind = MenuOutline::Line::Kind;
        if (text.back() == kIdClose) {
            bool whole = false;
            std::size_t open = lastIdOpen(text, whole);
            if (open != std::string_view::npos) {
                std::string_view id = text.substr(open + 1, text.size() - open - 2);
                if (!whole) {
                    problem(parsed, ParsedLine::Kind::Entry,
                            quoted(id) + " is no identifier (8-4-4-4-12 hexadecimal digits)");
                    return;
                }
                parsed.entry = Kind::Entry;
                parsed.first = id;
                parsed.second = trimmedEnd(text.substr(0, open));
                return;
            }
        }
        if (isCanonicalUuid(text)) {
            parsed.entry = Kind::Entry;
            parsed.first = text;
            return;
        }
        std::string_view mark = MenuOutline::kFolderMark;
        if (text.size() >= mark.size() && text.substr(text.size() - mark.size()) == mark) {
            parsed.entry = Kind::NewFolder;
            parsed.second = trimmedEnd(text.substr(0, text.size() - mark.size()));
            if (parsed.second.empty())
                problem(parsed, ParsedLine::Kind::Entry, "a new folder needs a name before its \"/\"");
            return;
        }
        problem(parsed, ParsedLine::Kind::Entry,
                "cannot read " + quoted(text) +
                    ": an entry ends with its <identifier>, a new folder is a name and \"/\"");
    }

    std::vector<std::string>& problems_;
};

// Takes the lines parsed in turn, with what the lines before them tell: whether the depth stands under
// a folder, and whether any problem came before, after which the visitor hears nothing more.
class LineReader {
public:
    LineReader(OutlineVisitor& visitor, std::vector<std::string>& problems)
        : visitor_(visitor), problems_(problems), before_(problems.size()) {}

    // parsed is line number's, its problem text in parsedProblems.
    void take(const ParsedLine& parsed, const std::vector<std::string>& parsedProblems, std::size_t number) {
        switch (parsed.kind) {
        case ParsedLine::Kind::Nothing:
            return;
        case ParsedLine::Kind::Problem:
            return fail(number, parsedProblems[parsed.problem]);
        case ParsedLine::Kind::Source:
            if (clean())
                visitor_.source(parsed.first, parsed.second);
            return;
        case ParsedLine::Kind::Entry:
            break;
        }
        if (parsed.depth > open_.size())
            return fail(number, open_.empty() ? "indented, but no folder stands above it"
                                              : "indented more than one level under line " +
                                                    std::to_string(open_.back()));
        if (parsed.problem != ParsedLine::kNoProblem)
            return fail(number, parsedProblems[parsed.problem]);
        MenuOutline::Line line;
        line.kind = parsed.entry;
        line.id = parsed.first;
        line.label = parsed.second;
        line.number = number;
        line.depth = parsed.depth;
        open_.resize(parsed.depth);
        open_.push_back(number);
        if (clean())
            visitor_.line(line);
    }

private:
    bool clean() const { return problems_.size() == before_; }

    void fail(std::size_t number, const std::string& what) {
        problems_.push_back(outlineproblems::atLine(number, what));
    }

    OutlineVisitor& visitor_;
    std::vector<std::string>& problems_;
    const std::size_t before_;
    std::vector<std::size_t> open_; // the number of the line last read at each depth, so far down as it goes
};

// What a chunk of the outline's lines holds, parsed on a thread beside the reader's.
struct OutlineCut {
    std::vector<ParsedLine> lines;
    std::vector<std::string> problems;
    std::string_view firstLine; // as it stands, for the file's first line
    std::uint64_t digest = 0;   // of the chunk's bytes
};

void cutOutlineLines(std::string_view text, OutlineCut& cut) {
    cut.lines.clear();
    cut.problems.clear();
    cut.digest = mixed(0, text.data(), text.size());
    LineParser parser(cut.problems);
    eachLineOf(text, [&](std::string_view line) {
        if (line.data() == text.data())
            cut.firstLine = line;
        cut.lines.push_back(parser.parse(line, false));
    });
}

} // namespace

bool outlinereader::read(std::istream& in, std::vector<std::string>& problems, OutlineVisitor& visitor,
                         std::uint64_t* fingerprint) {
    return read(in, problems, visitor, fingerprint, ChunkedReading::forRestOf(*in.rdbuf()));
}

bool outlinereader::read(std::istream& in, std::vector<std::string>& problems, OutlineVisitor& visitor,
                         std::uint64_t* fingerprint, const ChunkedReading& how) {
    constexpr std::size_t kMost = OutlineLines<MenuOutline::Line>::kMost;
    const std::size_t before = problems.size();
    LineReader reader(visitor, problems);
    std::uint64_t hash = 0;
    std::size_t number = 1;
    bool going = true;
    std::vector<std::string> firstProblems;
    // The lines of a chunk parsed, in turn. The digest takes each chunk's bytes, whose ends stand
    // where they stand for the same bytes.
    auto take = [&](const OutlineCut& cut) {
        hash = mixedWord(hash, cut.digest);
        for (std::size_t k = 0; going && k < cut.lines.size(); ++k, ++number) {
            if (number > kMost) {
                problems.push_back(outlineproblems::atLine(number, "more lines than an outline can hold"));
                going = false;
            } else if (number == 1) {
                // Parsed again as the file's first line, which may begin with a byte order mark.
                LineParser first(firstProblems);
                reader.take(first.parse(cut.firstLine, true), firstProblems, number);
            } else {
                reader.take(cut.lines[k], cut.problems, number);
            }
        }
    };
    // Each chunk's lines are parsed on threads of their own for a large outline.
    BlockLineReader lines(*in.rdbuf());
    readInChunks<OutlineCut>(lines, how, cutOutlineLines, take);
    if (fingerprint)
        *fingerprint = hash;
    return problems.size() == before;
}
