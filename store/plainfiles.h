#pragma once

#include "durable/uniquefd.h"

#include <functional>
#include <iosfwd>
#include <string>

// Files a program names itself (an outline, a scratch file), read and replaced as the store reads and
// replaces its own: only a regular file is read, so nothing in its place (a FIFO, a device) is waited
// on or read without end, and a file is replaced whole, never left half written. UniqueFd holds a
// program's own open files.

// Why a whole file was not read.
struct FileUnread {
    bool notRegular = false; // it opened, but is no regular file
    std::string reason;      // after the path: " to its end: <system's reason>" or ": <system's reason>"
};

// All of in, read in large blocks straight into one string (a stream copied through a string stream
// would hold a large outline three times over).
std::string readAll(std::istream& in);

// Reads the whole regular file at path (links followed) into text; false with why when it cannot be
// opened or read to its end (text is then as it was).
bool readWholeFile(const std::string& path, std::string& text, FileUnread& why);

// Hands read a stream over the whole regular file at path (links followed), as readWholeFile reads it,
// without holding the file: a read error ends the stream in a bad state (badbit) where the file's end
// would have been, so that read can tell a file cut short from a whole one. False with why when it
// cannot be opened or read to its end (read is then not called, or saw the bad state).
bool readFileStream(const std::string& path, const std::function<void(std::istream&)>& read, FileUnread& why);

// Hands read a stream over text, read where it stands (an istringstream would copy it first).
void readStringStream(const std::string& text, const std::function<void(std::istream&)>& read);

// How a replacement of a whole file ended.
enum class FileReplaced {
    Replaced,    // the new content is in place
    NotWritten,  // write returned false or the fresh file could not be made; nothing changed
    NotPutThere, // the fresh file was written but could not be put in place; nothing changed
};

// Replaces the file at path (or makes it, mode 0644 less the umask) with what write puts on the
// stream it is given, which returns whether it wrote all. why says what went wrong, unless write
// itself failed.
FileReplaced replaceWholeFile(const std::string& path, const std::function<bool(std::ostream&)>& write,
                              std::string& why);
