#pragma once

#include <string>

// Files made new under a name nothing holds yet, whole and flushed, or not at all.
namespace safefile {

// Makes the file to (which must not exist) with the content of the regular file from, flushed to the
// disk, mode 0600. False, with errno set and nothing left at to, when it cannot.
bool copyToNew(const std::string& from, const std::string& to);
// Makes the file path (which must not exist) holding text, flushed to the disk, mode 0600. False, with
// errno set and nothing left at path, when it cannot.
bool writeNew(const std::string& path, const std::string& text);

} // namespace safefile
