// Turns a copy of a phone into one with a large menu for the benchmarks of every command:
//   bench_gennested DIR [TOPS SUBS]
// The menu tree of DIR becomes TOPS top folders (1000) of SUBS sub-folders each (499), every
// sub-folder holding two of 1,000 applications; UserRegistry becomes a record for each folder, and the
// applications are added to InstalledDB after what it holds. The other files stay as they are.
// Prints an application to add and the tree's lines, one per line.
#include "phonegenerator.h"
#include "phonepaths.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: bench_gennested DIR [TOPS SUBS]\n");
        return 2;
    }
    using namespace phonegenerator;
    try {
        std::string root = argv[1];
        NestedShape shape;
        shape.tops = argc == 4 ? std::strtoull(argv[2], nullptr, 10) : 1000;
        shape.subs = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 499;
        shape.perSub = 2;
        shape.appCount = 1000;
        writeRegistry(root + kInstalledDBPath, shape.appCount, kAppKind, true);
        writeFolderRegistry(root + kUserRegistryPath, shape);
        std::uint64_t lines = writeNestedTree(root + kMenuTreePath, shape, kAppKind);
        std::cout << uuidFor(0, kAppKind) << '\n' << lines << '\n';
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_gennested: %s\n", e.what());
        return 1;
    }
    return 0;
}
