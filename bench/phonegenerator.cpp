#include "phonegenerator.h"

#include "menustore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace phonegenerator {

namespace {

std::ofstream openOut(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return out;
}

void closeOut(std::ofstream& out, const std::string& path) {
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

std::string uuidFor(std::uint64_t number, unsigned kind) {
    char text[37];
    // 8-4-4-4-12 hexadecimal digits; the kind sits in the third group, the number in the last two.
    std::snprintf(text, sizeof text, "%08x-5eed-4%03x-8%03x-%012llx", 0x7e1a0000u + (kind & 0xffffu),
                  kind & 0xfffu, static_cast<unsigned>((number >> 48) & 0xfff),
                  static_cast<unsigned long long>(number & 0xffffffffffffull));
    return text;
}

void makeFolders(const std::string& root) {
    for (const char* dir :
         {"/ezx_user/download/appwrite/am", "/usr/SYSqtapp/am", "/mmc/mmca1/.system/java", "/tmp"})
        std::filesystem::create_directories(root + dir);
}

void writeRegistry(const std::string& path, std::uint64_t count, unsigned kind) {
    std::ofstream out = openOut(path);
    for (std::uint64_t i = 0; i < count; ++i) {
        out << '[' << uuidFor(i, kind) << "]\n"
            << "AniIcon = mm_app" << i << "_ani.g\n"
            << "Attribute = 1\n"
            << "BigIcon = mm_app" << i << "_std.g\n"
            << "Directory = /ezx_user/download/appwrite/app" << i << "\n"
            << "Exec = app" << i << "\n"
            << "Icon = mm_app" << i << "_sm.g\n"
            << "Name = Application " << i << "\n"
            << "Type = 2\n\n";
    }
    closeOut(out, path);
}

TreeShape writeMenuTree(const std::string& path, std::uint64_t lines, unsigned itemsPerFolder,
                        std::uint64_t appCount, unsigned appKind) {
    std::uint64_t folders = lines < 4 ? 1 : (lines - 2) / 2;
    std::ofstream out = openOut(path);
    TreeShape shape;
    shape.lines = 2 + 2 * folders;
    out << '[' << rootFolder << "]\nItems = ";
    std::uint64_t rootItems = folders < 12 ? folders : 12;
    for (std::uint64_t f = 0; f < rootItems; ++f)
        out << (f ? ";" : "") << uuidFor(f, kFolderKind);
    out << '\n';
    std::uint64_t next = 0;
    for (std::uint64_t f = 0; f < folders; ++f) {
        out << '[' << uuidFor(f, kFolderKind) << "]\nItems = ";
        for (unsigned i = 0; i < itemsPerFolder; ++i, ++next)
            out << (i ? ";" : "") << uuidFor(next % appCount, appKind);
        out << '\n';
        if (f == folders / 2) {
            shape.target = uuidFor(f, kFolderKind);
            shape.targetLine = 4 + 2 * f;
        }
    }
    closeOut(out, path);
    shape.app = uuidFor(appCount, appKind);
    return shape;
}

void writeFlatFolder(const std::string& path, std::uint64_t count, unsigned kind) {
    std::ofstream out = openOut(path);
    out << '[' << rootFolder << "]\nItems = ";
    for (std::uint64_t i = 0; i < count; ++i)
        out << (i ? ";" : "") << uuidFor(i, kind);
    out << '\n';
    closeOut(out, path);
}

} // namespace phonegenerator
