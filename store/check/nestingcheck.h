#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The folder among added that would end up inside itself if added went into destination: destination
// itself, or an added folder from which the tree's sub-folders, followed down, reach destination (the
// first such in the order of added). isFolder tells which identifiers are folders: only a folder holds
// anything. Reads the tree from in once and keeps only which folders each folder holds, so it costs
// time linear in the tree's size however deep it is. Empty when none would.
std::string folderEndingInsideItself(std::istream& tree, const std::string& destination,
                                     const std::vector<std::string>& added,
                                     const std::function<bool(const std::string&)>& isFolder);
