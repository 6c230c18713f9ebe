// Writes a phone file system with a generated menu tree for the whole-program benchmarks:
//   bench_genphone DIR LINES
// Prints the target folder, the line number of its item line and an application to add, one per line.
#include "phonegenerator.h"
#include "phonepaths.h"
#include "phoneroot.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_genphone DIR LINES\n");
        return 2;
    }
    using namespace phonegenerator;
    try {
        std::string root = argv[1];
        makePhoneFolders(root);
        // Catalogues of a phone's size: the figures are about the tree, not the registries.
        writeRegistry(root + kSysRegistryPath, 41, kAppKind); // the 41st is the one to add
        writeRegistry(root + kInstalledDBPath, 20, kAppKind + 1);
        writeRegistry(root + kUserRegistryPath, 0, kAppKind + 2);
        TreeShape shape =
            writeMenuTree(root + kMenuTreePath, std::strtoull(argv[2], nullptr, 10), 3, 40, kAppKind);
        std::cout << shape.target << '\n' << shape.targetLine << '\n' << shape.app << '\n';
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_genphone: %s\n", e.what());
        return 1;
    }
    return 0;
}
