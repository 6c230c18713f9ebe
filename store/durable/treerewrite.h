#pragma once

#include "replacement.h"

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
    // When given: what pass returns and refuses on the same input, worked out without making the
    // output. A trial of the rewrite runs it in place of the last step's pass, whose output it lets go.
    std::function<std::uint64_t(std::istream&, std::string& refusal)> trial = nullptr;
};

// Runs the steps one after the other, each on the output of the one before (the first on the menu tree
// at treePath), every output in a fresh temporary file in tempDir (not flushed: a crash only loses a
// file nobody needs), and prepares tree, the tree's replacement, with the last output: written in full
// beside the tree and flushed, to be put in place by the change it belongs to. Each step logs its
// progress line as a rewrite of its own would ("...", dots, "ok"), but the last step's copy back,
// which lines counts for logRewriteDone once the tree is in place. On false nothing is prepared, no
// temporary file is left and error holds the failure line (or the refusal of a step).
bool rewriteTree(const std::string& treePath, const std::string& tempDir,
                 const std::vector<RewriteStep>& steps, std::ostream& log, safefile::Replacement& tree,
                 std::uint64_t& lines, std::string& error);

// Runs the steps as rewriteTree does, logged the same way, with every output held in memory and the
// last one let go (or not made, by the last step's trial): the same refusals and read failures, and nothing
// written anywhere (no temporary file either, so a temporary folder that could not take one goes unnoticed).
// lines and error as rewriteTree gives them.
bool tryRewriteTree(const std::string& treePath, const std::vector<RewriteStep>& steps, std::ostream& log,
                    std::uint64_t& lines, std::string& error);

// Logs the end of a rewrite whose tree is in place: the copy back's dots for lines, and "ok".
void logRewriteDone(std::ostream& log, std::uint64_t lines);
