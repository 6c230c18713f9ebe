#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds phone file systems of chosen sizes, the same bytes for the same arguments, so every figure
// can be reproduced. The records and sections look like the ones a phone writes.
namespace phonegenerator {

// A canonical identifier made from a number and a kind byte; different (number, kind) pairs never
// give the same identifier.
std::string uuidFor(std::uint64_t number, unsigned kind);

// Writes a registry of count application records (type 2) whose identifiers are uuidFor(i, kind);
// after what the file holds when append.
void writeRegistry(const std::string& path, std::uint64_t count, unsigned kind, bool append = false);

// A menu tree that lists the root and then folder sections of itemsPerFolder applications each.
struct TreeShape {
    std::string target;       // a folder in the middle of the file, for the one-line changes
    std::uint64_t targetLine; // 1-based number of target's item line
    std::uint64_t lines;      // lines written
    std::string app;          // an application identifier that no folder lists yet
};

// Writes a menu tree of about lines lines (at least 4): the root lists the first folders; folders
// hold itemsPerFolder applications drawn from uuidFor(i, appKind), i below appCount.
TreeShape writeMenuTree(const std::string& path, std::uint64_t lines, unsigned itemsPerFolder,
                        std::uint64_t appCount, unsigned appKind);

// Writes a menu tree whose root alone holds the items uuidFor(0..count-1, kind).
void writeFlatFolder(const std::string& path, std::uint64_t count, unsigned kind);

// A menu two folders deep: the root lists tops folders, each of them subs folders of its own, and each
// of those holds perSub applications drawn in turn from the appCount applications.
struct NestedShape {
    std::uint64_t tops = 0;
    std::uint64_t subs = 0;
    unsigned perSub = 0;
    std::uint64_t appCount = 0;
    std::uint64_t folders() const { return tops + tops * subs; }
};
// Writes the menu tree of shape, its folders uuidFor(i, kFolderKind) (the top ones first), its
// applications uuidFor(i, appKind); returns the lines written.
std::uint64_t writeNestedTree(const std::string& path, const NestedShape& shape, unsigned appKind);
// A UserRegistry of one record (a name and type 1) for each folder of writeNestedTree.
void writeFolderRegistry(const std::string& path, const NestedShape& shape);

// Identifier kinds of the generated records.
inline constexpr unsigned kAppKind = 0xa0;
inline constexpr unsigned kFolderKind = 0xf0;

} // namespace phonegenerator
