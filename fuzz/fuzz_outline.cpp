// An outline's import on arbitrary bytes: the input is a menu tree and an outline, split at the first
// NUL byte, against catalogues of five folders (f0f0f0f0-0000-4000-8000-00000000000N) and six
// applications (a0a0a0a0-...), every one called "Clock". Whatever the bytes, reading and planning
// never crash and a refused outline leaves the tree as it was. An outline that is taken (forced, as
// nothing here says what it was made from but the outline itself) makes the change its dry run
// described, and, when it says what it was made from, importing it once more changes nothing. One
// with new folders is only planned: there is no uuidgen here.
#include "format/chunkedlines.h"
#include "format/identifier.h"
#include "format/itemline.h"
#include "format/itemlinewalk.h"
#include "format/sectionline.h"
#include "format/treesnapshot.h"
#include "menustore.h"
#include "outline/menuoutline.h"
#include "outline/outlineimport.h"
#include "phonepaths.h"
#include "randommenu.h"
#include "scratchroot.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

using scratchroot::fail;

MenuStore& outlineStore() {
    static const std::unique_ptr<MenuStore> made = [] {
        setenv("VELMORA_HISTORY_KEEP", "0", 1); // a version per input would only cost time
        scratchroot::phone();
        scratchroot::write(kSysRegistryPath, randommenu::make([](unsigned) { return 0u; }).sysRegistry);
        return std::make_unique<MenuStore>(scratchroot::phone().at(kMenuTreePath));
    }();
    return *made;
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char byte : bytes)
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ull;
    return hash;
}

void checkSnapshot(const std::string& text, const MenuStore& store) {
    std::istringstream in(text);
    TreeSnapshot tree;
    tree.read(in);
    // The same read in chunks of a few bytes, cut on two threads.
    std::istringstream again(text);
    TreeSnapshot chunked;
    chunked.read(again, ChunkedReading{2, 8 + text.size() % 57});
    if (chunked.idCount() != tree.idCount() || chunked.lineCount() != tree.lineCount())
        fail("the snapshot read in chunks holds other lines or identifiers");
    for (std::size_t id = 0; id < tree.idCount(); ++id) {
        if (chunked.idText(id) != tree.idText(id))
            fail("the snapshot read in chunks numbers its identifiers otherwise");
    }
    for (std::size_t k = 0; k < tree.lineCount(); ++k) {
        if (chunked.itemLine(k) != tree.itemLine(k) || chunked.lineDigest(k) != tree.lineDigest(k) ||
            chunked.readersOf(k) != tree.readersOf(k))
            fail("the snapshot read in chunks holds another item line");
    }
    ItemLineWalk walk;
    std::istringstream lines(text);
    std::size_t k = 0;
    for (std::string line; std::getline(lines, line);) {
        if (walk.take(line, sectionline::classify(line)).empty())
            continue;
        if (k >= tree.lineCount() || tree.itemLine(k) != line || tree.lineDigest(k) != fnv1a(line))
            fail("the snapshot holds another item line than the walk reads: " + line);
        std::vector<std::string> ids;
        for (const std::uint32_t* id = tree.idsBegin(k); id != tree.idsEnd(k); ++id)
            ids.emplace_back(tree.idText(*id));
        ItemLine read{line};
        std::vector<std::string> plain;
        for (std::size_t p = 0; p < read.size(); ++p) {
            if (isCanonicalUuid(read.item(p)))
                plain.emplace_back(read.item(p));
        }
        if (ids != plain)
            fail("the snapshot holds other identifiers than the line's: " + line);
        ++k;
    }
    if (k != tree.lineCount())
        fail("the snapshot holds more item lines than the walk reads");
    std::ostringstream whole, streamed;
    MenuOutline::of(tree, store.catalogues()).write(whole);
    MenuOutline::writeOf(tree, store.catalogues(), streamed);
    if (whole.str() != streamed.str())
        fail("the streamed export differs from the outline held whole");
}

bool import(MenuStore& store, const std::string& outline, bool dryRun, OutlineImport& result) {
    std::istringstream in(outline);
    result.dryRun = dryRun;
    result.force = true;
    return store.importOutline(in, result).done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t split = bytes.find('\0');
    if (split == std::string::npos)
        return 0;
    std::string tree = bytes.substr(0, split), outline = bytes.substr(split + 1);
    MenuStore& store = outlineStore();
    scratchroot::write(kMenuTreePath, tree);
    checkSnapshot(tree, store);
    OutlineImport planned;
    if (!import(store, outline, true, planned)) {
        if (planned.problems.empty() && store.lastError.empty())
            fail("an outline was refused without a reason");
        if (scratchroot::read(kMenuTreePath) != tree)
            fail("a refused outline changed the tree");
        return 0;
    }
    if (scratchroot::read(kMenuTreePath) != tree)
        fail("a dry run changed the tree");
    MenuOutline read;
    std::vector<std::string> problems;
    std::istringstream in(outline);
    read.read(in, problems);
    for (const MenuOutline::Line& line : read.lines) {
        if (line.kind == MenuOutline::Line::Kind::NewFolder)
            return 0;
    }
    OutlineImport done;
    if (!import(store, outline, false, done))
        fail("an outline its dry run took was refused: " + store.lastError);
    if (done.changes != planned.changes)
        fail("the import did other than its dry run said");
    OutlineImport again;
    if (read.hasSources && (!import(store, outline, true, again) || !again.changes.empty()))
        fail("importing the outline once more would change the menu: " +
             (again.changes.empty() ? store.lastError : again.changes.front()));
    return 0;
}
