#pragma once

#include <string>

// A new folder as the platform records it, for every writer that makes one.
namespace folderrecord {

// The first line uuidgen prints, empty when it could not run.
std::string freshId();

// The folder's UserRegistry record, keys in alphabetical order as the phone writes them, each line
// ended by a line feed.
std::string text(const std::string& id, const std::string& name);

} // namespace folderrecord
