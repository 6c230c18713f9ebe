#pragma once

#include <string>
#include <vector>

// Flushing a folder's entries: after a rename or a link the entry itself must reach the disk, or a
// crash can bring the old name back.
namespace safefile {

// Flushes the folder dir's entries to the disk.
void syncFolder(const std::string& dir);
// Flushes, once each, the folders where paths really lie: after renames onto them.
void syncFoldersOf(const std::vector<std::string>& paths);

} // namespace safefile
