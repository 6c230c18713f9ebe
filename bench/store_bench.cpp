// Costs of the store's three file walks at growing sizes, with Google Benchmark's complexity fit:
// loading a catalogue, listing a folder, rewriting the menu tree.
#include "durable/storelog.h"
#include "format/appregistry.h"
#include "menustore.h"
#include "phonegenerator.h"
#include "phonepaths.h"
#include "phoneroot.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace phonegenerator;

// One scratch phone for the whole run, made under $TMPDIR.
const PhoneRoot& scratch() {
    // Constructed on the first call, which main makes before the benchmarks run, and shared by
    // them from then on.
    static const PhoneRoot root;
    return root;
}

void catalogueLoad(benchmark::State& state) {
    auto records = static_cast<std::uint64_t>(state.range(0));
    std::string path = scratch().at(kInstalledDBPath);
    // The library may call this function several times for one size while it settles the iteration
    // count; the file is replaced each time, outside the timed loop.
    writeRegistry(path, records, kAppKind);
    for (auto _ : state) {
        AppRegistry registry(path);
        benchmark::DoNotOptimize(registry.count);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void folderListing(benchmark::State& state) {
    auto items = static_cast<std::uint64_t>(state.range(0));
    // Both files use the same numbers and kind, so each item listed in the root has its record in
    // the catalogue.
    writeRegistry(scratch().at(kInstalledDBPath), items, kAppKind);
    writeFlatFolder(scratch().at(kMenuTreePath), items, kAppKind);
    MenuStore store(phonePath(kMenuTreePath));
    for (auto _ : state) {
        std::vector<RegistryEntry> entries;
        int count = 0;
        store.listItems(entries, count);
        if (count != state.range(0))
            state.SkipWithError("the listing lost items");
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One add and the remove that takes it back, so every iteration rewrites the same file twice.
void rewriteAddRemove(benchmark::State& state) {
    auto lines = static_cast<std::uint64_t>(state.range(0));
    writeRegistry(scratch().at(kInstalledDBPath), 64, kAppKind);
    TreeShape shape = writeMenuTree(scratch().at(kMenuTreePath), lines, 3, 64, kAppKind);
    MenuStore store(phonePath(kMenuTreePath));
    store.currentFolder = shape.target;
    for (auto _ : state) {
        // The target folder is generated with 3 items, so index 3, counted from 0, is the one just
        // added; taking it out keeps the file from growing with the iterations.
        if (!store.addItem(shape.app) || !store.removeItem(3))
            state.SkipWithError(store.lastError.c_str());
    }
    // The fit uses the lines written, since an odd request is rounded down to whole two-line
    // sections.
    state.SetComplexityN(static_cast<benchmark::IterationCount>(shape.lines));
    state.counters["rewrites/s"] =
        benchmark::Counter(2.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(catalogueLoad)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(folderListing)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(rewriteAddRemove)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setStoreLog(nullptr);
    // Opening a file for writing does not create its folder, so the folders must exist before a
    // benchmark writes its first file.
    makePhoneFolders(scratch().dir());
    // Initialize takes the library's own flags out of argv; an argument still left after that ends
    // the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
