#include "durable/fdreadbuf.h"
#include "durable/uniquefd.h"
#include "format/blocklinereader.h"
#include "format/itemlinewalk.h"
#include "menumodel.h"
#include "storetest.h"

#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/mman.h>

namespace {

using namespace std::string_literals;

std::string head(const std::string& id) {
    return sectionline::headerLine(id) + "\n";
}

std::vector<std::string> blockLines(std::streambuf& in, std::size_t blockSize) {
    BlockLineReader reader(in, blockSize);
    std::vector<std::string> lines;
    for (std::string_view line; reader.next(line);)
        lines.emplace_back(line);
    return lines;
}

std::vector<std::string> blockLines(const std::string& bytes, std::size_t blockSize) {
    std::stringbuf in(bytes);
    return blockLines(in, blockSize);
}

// The lines of the chunks the reader moves out, about chunkSize bytes each, after the first lines
// taken one by one with next(); every chunk but the last must end with a line feed, and every one but
// the last hold at least chunkSize bytes. unterminated is set to what the reader says at the end.
std::vector<std::string> chunkedLines(const std::string& bytes, std::size_t blockSize, std::size_t chunkSize,
                                      std::size_t first, bool& unterminated) {
    std::stringbuf in(bytes);
    BlockLineReader reader(in, blockSize);
    std::vector<std::string> lines;
    std::string_view line;
    for (std::size_t k = 0; k < first && reader.next(line); ++k)
        lines.emplace_back(line);
    std::vector<std::string> chunks;
    for (LineChunk chunk; reader.nextChunk(chunk, chunkSize);)
        chunks.emplace_back(chunk.text());
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        const bool last = k + 1 == chunks.size();
        EXPECT_FALSE(chunks[k].empty());
        if (!last) {
            EXPECT_EQ(chunks[k].back(), '\n') << "chunk " << k;
            EXPECT_GE(chunks[k].size(), chunkSize) << "chunk " << k;
        }
        std::vector<std::string> inChunk = menumodel::lines(chunks[k]);
        lines.insert(lines.end(), inChunk.begin(), inChunk.end());
    }
    unterminated = reader.endedWithoutFeed();
    return lines;
}

// Whether the reader says, once every line is read, that the last had no line feed.
bool endsWithoutFeed(const std::string& bytes, std::size_t blockSize) {
    std::stringbuf in(bytes);
    BlockLineReader reader(in, blockSize);
    for (std::string_view line; reader.next(line);)
        ;
    return reader.endedWithoutFeed();
}

// The item lines of the folders walk follows in bytes, read in blocks of blockSize: folder -> every
// item line handed over for it.
std::map<std::string, std::vector<std::string>> walked(const std::string& bytes, std::size_t blockSize,
                                                       ItemLineWalk walk) {
    std::stringbuf in(bytes);
    BlockLineReader lines(in, blockSize);
    std::map<std::string, std::vector<std::string>> found;
    walkItemLines(lines, walk, [&found](const std::string& folder, std::string_view line) {
        found[folder].emplace_back(line);
        return true;
    });
    return found;
}

// Each folder with a header in bytes gets the item line the plain reading gives it, from the
// listing's walk of that folder alone and from a walk of every folder at once.
void expectEveryFolderFound(const std::string& bytes, std::size_t blockSize) {
    std::vector<std::string> model = menumodel::lines(bytes);
    auto all = walked(bytes, blockSize, ItemLineWalk());
    for (const std::string& line : model) {
        if (!menumodel::isHeader(line))
            continue;
        std::string folder = line.substr(1, sectionline::kIdLength);
        long index = menumodel::itemLineOf(model, folder);
        std::vector<std::string> expected;
        if (index >= 0)
            expected.push_back(model[static_cast<std::size_t>(index)]);
        EXPECT_EQ(walked(bytes, blockSize, ItemLineWalk(folder))[folder], expected)
            << folder << " alone in blocks of " << blockSize;
        EXPECT_EQ(all[folder], expected) << folder << " among all in blocks of " << blockSize;
    }
}

struct LinesCase {
    const char* what;
    std::string bytes;
};

void PrintTo(const LinesCase& c, std::ostream* out) {
    *out << c.what;
}

class BlockLines : public ::testing::TestWithParam<LinesCase> {};

// Every block size up to past the longest line puts a block's end at every offset of every line.
TEST_P(BlockLines, AreTheLinesALineByLineReaderGivesAtEveryBlockBoundary) {
    const std::string& bytes = GetParam().bytes;
    std::vector<std::string> expected = menumodel::lines(bytes);
    std::vector<std::size_t> sizes{BlockLineReader::kBlockSize};
    for (std::size_t size = 1; size <= 130; ++size)
        sizes.push_back(size);
    const bool unterminated = !bytes.empty() && bytes.back() != '\n';
    for (std::size_t size : sizes) {
        EXPECT_EQ(blockLines(bytes, size), expected) << "blocks of " << size;
        EXPECT_EQ(endsWithoutFeed(bytes, size), unterminated) << "blocks of " << size;
        expectEveryFolderFound(bytes, size);
    }
    // Chunks of whole lines, from the start or after a few lines, cut at block ends and inside blocks.
    for (std::size_t blockSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, BlockLineReader::kBlockSize}) {
        for (std::size_t chunkSize :
             {std::size_t{1}, std::size_t{10}, std::size_t{100}, std::size_t{1} << 20}) {
            for (std::size_t first : {0u, 2u}) {
                SCOPED_TRACE("blocks of " + std::to_string(blockSize) + ", chunks of " +
                             std::to_string(chunkSize) + ", after " + std::to_string(first) + " lines");
                bool endedWithoutFeed = false;
                EXPECT_EQ(chunkedLines(bytes, blockSize, chunkSize, first, endedWithoutFeed), expected);
                EXPECT_EQ(endedWithoutFeed, unterminated);
            }
        }
    }
}

const std::string itemsUV = "Items = " + U + ";" + V + "\n";

INSTANTIATE_TEST_SUITE_P(
    BlockLineReader, BlockLines,
    ::testing::Values(
        LinesCase{"nothing", ""}, LinesCase{"one empty line", "\n"}, LinesCase{"empty lines", "\n\n\nx\n\n"},
        LinesCase{"no line feed at the end", head(F) + "Items = " + U},
        LinesCase{"CRLF", "[" + F + "]\r\n" + "Items = " + U + ";\r\n\r\n[" + G + "]\r\nItems = \r\n"},
        LinesCase{"NUL bytes inside lines",
                  "[" + F + "]\0tail\n"s + "Items = \0;"s + U + "\n" + "\0\0\n["s + G + "]\n" + itemsUV},
        LinesCase{"a tree of sections", head(rootFolder) + "Items = " + F + ";" + G + "\n" + head(F) +
                                            "Name = Games\n" + itemsUV + head(G) + head(X) + "Items = ;" + W +
                                            ";\n" + itemsUV + head(F) + "Items = " + W + "\n"},
        LinesCase{"lines that begin like a header or hold one",
                  "x[" + F + "]\n" + "Items = [" + F + "];" + U + "\n" + "[" + F + "x\n" + "[" +
                      F.substr(0, 35) + "]]\n" + "[" + G + "] [" + F + "]\n" + "[[" + F + "]\n" + "[" + F +
                      "]\n" + itemsUV + "[" + F + "]\n" + "Items = " + W + "\n" + head(X) + "[" + X + "]"},
        LinesCase{"lines longer than the blocks", head(F) + "Items = " + U + ";" + V + ";" + W + ";" + X +
                                                      ";" + U + ";" + V + "\n" + std::string(300, 'x') +
                                                      "\n" + head(G) + "Items = " + W}));

class LongLines : public StoreTest {};

// Through the store, so the blocks are read from the file as a listing reads them.
TEST_F(LongLines, AnItemLineOfTenMegabytesIsListedWholeAndTheNextFolderAfterIt) {
    std::vector<std::string> ids;
    for (std::size_t k = 0; k < 10 * 1024 * 1024 / (sectionline::kIdLength + 1); ++k)
        ids.push_back(k % 2 ? U : V);
    root.write(kMenuTreePath,
               head(G) + itemsUV + head(F) + sectionline::itemLine(ids) + ";\r\n" + head(X) + "Items = " + W);
    auto store = openStore();
    struct {
        std::string folder;
        std::vector<std::string> ids;
    } cases[] = {{F, ids}, {X, {W}}, {G, {U, V}}};
    for (const auto& c : cases) {
        store->currentFolder = c.folder;
        std::vector<std::string> read;
        int count = -1;
        store->readFolderItems(read, count);
        EXPECT_TRUE(read == c.ids) << c.folder << ": " << read.size() << " items";
        EXPECT_EQ(count, static_cast<int>(c.ids.size())) << c.folder;
        EXPECT_TRUE(takeLog() == "Reading " + root.at(kMenuTreePath) + dots(c.ids.size()) + "ok\n")
            << c.folder;
    }
}

// A descriptor on this process's own memory, standing at a page that is followed by a hole: the
// first read gives that page and the next one fails, as a disk that fails part way through a file.
class ReadErrorPartWay : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* pages = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(pages, MAP_FAILED);
        first_ = static_cast<char*>(pages);
        fd_.reset(open("/proc/self/mem", O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd_.valid());
        ASSERT_EQ(lseek(fd_.get(), reinterpret_cast<off_t>(first_), SEEK_SET),
                  reinterpret_cast<off_t>(first_));
    }
    void TearDown() override {
        if (first_)
            munmap(first_, page_);
    }
    // Fills the first page with bytes (cut or padded with x to its size) and unmaps the second.
    std::string holding(std::string bytes) {
        bytes.resize(page_, 'x');
        std::copy(bytes.begin(), bytes.end(), first_);
        munmap(first_ + page_, page_);
        return bytes;
    }

    std::size_t page_ = 0;
    char* first_ = nullptr;
    UniqueFd fd_;
};

TEST_F(ReadErrorPartWay, EndsTheLinesWhereALineByLineReaderEndsThem) {
    std::string page = holding(head(F) + itemsUV + head(G) + "Items = " + W + ";");
    FdReadBuf buffer(fd_.get());
    EXPECT_EQ(blockLines(buffer, 1000), menumodel::lines(page))
        << "the line cut by the error is the last, as std::getline gives it";
    EXPECT_TRUE(buffer.failed());
}

} // namespace
