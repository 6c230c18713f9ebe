/*
 * Writes catalogues and menu trees whose content depends on the arguments alone. Records and
 * folders are numbered from 0, and uuidFor turns the same number and kind into the same identifier
 * wherever it is called, which is how a tree's items match a registry written separately. Each
 * writer replaces its file, except writeRegistry when asked to append, and throws when the file
 * cannot be opened or written.
 */
#include "phonegenerator.h"

#include "menustore.h"
#include "phonerecords.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace phonegenerator {

namespace {

std::ofstream openOut(const std::string& path, bool append = false) {
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return out;
}

void closeOut(std::ofstream& out, const std::string& path) {
    // Closing flushes the last buffered bytes, so a full disk may show only here; the stream's
    // state also carries any earlier failed write.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

std::string uuidFor(std::uint64_t number, unsigned kind) {
    // Room for 36 characters and the terminator. Higher bits are masked off, so identifiers stay
    // distinct for kinds below 2^16 and numbers below 2^60; uuidFor(1, 0xa0) gives
    // 7e1a00a0-5eed-40a0-8000-000000000001.
    char text[37];
    // 8-4-4-4-12 hexadecimal digits; the kind sits in the third group, the number in the last two.
    std::snprintf(text, sizeof text, "%08x-5eed-4%03x-8%03x-%012llx", 0x7e1a0000u + (kind & 0xffffu),
                  kind & 0xfffu, static_cast<unsigned>((number >> 48) & 0xfff),
                  static_cast<unsigned long long>(number & 0xffffffffffffull));
    return text;
}

void writeRegistry(const std::string& path, std::uint64_t count, unsigned kind, bool append) {
    std::ofstream out = openOut(path, append);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        out << sectionText(uuidFor(i, kind), {{"AniIcon", "mm_app" + n + "_ani.g"},
                                              {"Attribute", "1"},
                                              {"BigIcon", "mm_app" + n + "_std.g"},
                                              {"Directory", "/ezx_user/download/appwrite/app" + n},
                                              {"Exec", "app" + n},
                                              {"Icon", "mm_app" + n + "_sm.g"},
                                              {"Name", "Application " + n},
                                              {"Type", "2"}})
            << '\n';
    }
    closeOut(out, path);
}

TreeShape writeMenuTree(const std::string& path, std::uint64_t lines, unsigned itemsPerFolder,
                        std::uint64_t appCount, unsigned appKind) {
    // Counts two lines a section, the root's included: 1001 lines asked for give (1001 - 2) / 2 =
    // 499 folders and 1000 lines.
    std::uint64_t folders = lines < 4 ? 1 : (lines - 2) / 2;
    std::ofstream out = openOut(path);
    TreeShape shape;
    shape.lines = 2 + 2 * folders;
    std::vector<std::string> items;
    for (std::uint64_t f = 0; f < folders && f < 12; ++f)
        items.push_back(uuidFor(f, kFolderKind));
    out << menuSection(rootFolder, items);
    std::uint64_t next = 0;
    for (std::uint64_t f = 0; f < folders; ++f) {
        items.clear();
        // next runs on across folders and wraps at appCount, which must not be 0: with 3 items a
        // folder and 40 applications, folder 13 holds 39, 0 and 1.
        for (unsigned i = 0; i < itemsPerFolder; ++i, ++next)
            items.push_back(uuidFor(next % appCount, appKind));
        out << menuSection(uuidFor(f, kFolderKind), items);
        if (f == folders / 2) {
            shape.target = uuidFor(f, kFolderKind);
            shape.targetLine = 4 + 2 * f;
        }
    }
    closeOut(out, path);
    shape.app = uuidFor(appCount, appKind);
    return shape;
}

std::uint64_t writeNestedTree(const std::string& path, const NestedShape& shape, unsigned appKind) {
    std::ofstream out = openOut(path);
    std::vector<std::string> items;
    for (std::uint64_t t = 0; t < shape.tops; ++t)
        items.push_back(uuidFor(t, kFolderKind));
    out << menuSection(rootFolder, items);
    std::uint64_t sub = shape.tops;
    for (std::uint64_t t = 0; t < shape.tops; ++t) {
        items.clear();
        // Sub-folders are numbered after all the tops, without gaps: with 1000 tops of 499 each,
        // the first under top 1 is 1000 + 499 = 1499. The loop below walks the same numbers in
        // order.
        for (std::uint64_t s = 0; s < shape.subs; ++s)
            items.push_back(uuidFor(sub + t * shape.subs + s, kFolderKind));
        out << menuSection(uuidFor(t, kFolderKind), items);
    }
    std::uint64_t next = 0;
    for (std::uint64_t f = shape.tops; f < shape.folders(); ++f) {
        items.clear();
        for (unsigned i = 0; i < shape.perSub; ++i, ++next)
            items.push_back(uuidFor(next % shape.appCount, appKind));
        out << menuSection(uuidFor(f, kFolderKind), items);
    }
    closeOut(out, path);
    return 2 * (1 + shape.folders());
}

void writeFolderRegistry(const std::string& path, const NestedShape& shape) {
    std::ofstream out = openOut(path);
    for (std::uint64_t f = 0; f < shape.folders(); ++f)
        out << registryRecord(uuidFor(f, kFolderKind), "Folder " + std::to_string(f), 1);
    closeOut(out, path);
}

void writeFlatFolder(const std::string& path, std::uint64_t count, unsigned kind) {
    std::vector<std::string> items;
    for (std::uint64_t i = 0; i < count; ++i)
        items.push_back(uuidFor(i, kind));
    std::ofstream out = openOut(path);
    out << menuSection(rootFolder, items);
    closeOut(out, path);
}

} // namespace phonegenerator
