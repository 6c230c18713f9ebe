#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// One change of a menu tree rewrite: its progress text ("Adding 2 items") and its first pass. The pass
// returns the number of lines the phone's own pass writes; it sets refusal (empty otherwise) to the
// line to refuse the whole rewrite with when the change cannot be made on this tree.
struct RewriteStep {
    std::string progress;
    std::function<std::uint64_t(std::istream&, std::ostream&, std::string& refusal)> pass;
};

// Runs the steps one after the other, each on the output of the one before (the first on the menu tree
// at treePath), every output in a fresh temporary file in tempDir, and replaces the tree once with the
// last output. Each step logs its progress line as a rewrite of its own would ("...", dots, "ok").
// On false the tree is as it was, no temporary file is left and error holds the failure line (or the
// refusal of a step).
bool rewriteTree(const std::string& treePath, const std::string& tempDir,
                 const std::vector<RewriteStep>& steps, std::ostream& log, std::string& error);
