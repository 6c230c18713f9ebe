#pragma once

#include "tararchive.h"

#include <streambuf>
#include <string>
#include <vector>

// Reads a tar archive of the ustar form header by header and holds none of it: the caller copies each
// member's content out as it comes (to a file, say), and whatever it leaves is skipped on the way to
// the next header. Every check of the archive is made on the way: each header's form and checksum, a
// member cut short, and an end before the archive's end block.
//
//     TarReader reader(in);
//     while (reader.next(header, error) == TarReader::Next::Member)
//         if (wanted(header)) reader.copyContent(out);
class TarReader {
public:
    enum class Next {
        Member, // header holds the next member's header
        End,    // the archive's end block was read: the archive was whole
        Broken, // error says why ("it is no tar archive", "a member is cut short", ...)
    };
    enum class Copy {
        Copied,
        CutShort,    // the archive ended inside the content
        WriteFailed, // out took fewer bytes than it was given
    };

    explicit TarReader(std::streambuf& in);

    // Moves to the next header, skipping what is left of the member before and its padding.
    Next next(tararchive::Header& header, std::string& error);
    // Copies the content of the member that next found to out (once; a second call copies nothing).
    Copy copyContent(std::streambuf& out);

private:
    // Reads up to size bytes into the piece buffer; how many came.
    std::size_t readPiece(unsigned long long size);
    // Reads and drops count bytes; false when the archive ends first.
    bool skip(unsigned long long count);

    std::streambuf& in_;
    unsigned long long contentLeft_ = 0; // of the current member, not yet read
    unsigned long long paddingLeft_ = 0; // after it
    std::vector<char> piece_;
};
