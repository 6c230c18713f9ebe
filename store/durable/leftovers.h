#pragma once

#include <string>
#include <vector>

// Removes what writers that died in the middle of a change left behind: the temporary files of the
// store's own naming in tempDir, and the fresh copies beside each of targets (the files a change
// replaces). Only regular files that no living writer holds are removed (a writer holds an flock on
// each such file while it lives); nothing else is ever touched. Call it while holding the writers' lock.
void removeLeftovers(const std::string& tempDir, const std::vector<std::string>& targets);

// Removes, by the same rule, the fresh copies left beside target alone: for a file that a change does
// not replace but a writer does, such as a backup's archive.
void removeAbandonedFresh(const std::string& target);
