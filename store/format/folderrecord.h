#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A new folder as the platform records it, for every writer that makes one.
namespace folderrecord {

// The first line uuidgen prints, empty when it could not run.
std::string freshId();

// The identifier that stands for the index-th new folder of a dry run, which is written nowhere: a
// uuid no uuidgen gives (zeros but for its version, variant and index), the same on every run.
std::string dryRunId(std::size_t index);

// The folder's UserRegistry record, keys in alphabetical order as the phone writes them, each line
// ended by a line feed.
std::string text(const std::string& id, const std::string& name);

// The folder's section in the menu tree, holding items: its header line and its item line, neither
// ended by a line feed.
std::vector<std::string> section(const std::string& id, const std::vector<std::string>& items);

} // namespace folderrecord
