#pragma once

#include <string>
#include <vector>

// Removes what writers that died in the middle of a change left behind: the temporary files of the
// store's own naming in tempDir, and the fresh copies beside each of targets (the files a change
// replaces). Only regular files that no living writer holds are removed (a writer holds an flock on
// each such file while it lives); nothing else is ever touched. Call it while holding the writers' lock.
void removeLeftovers(const std::string& tempDir, const std::vector<std::string>& targets);
