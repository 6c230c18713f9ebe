#include "tarreader.h"

#include <algorithm>

namespace {

// Contents pass through a buffer of this size, so a member of any declared size costs the same memory.
constexpr std::size_t kPiece = 64 * 1024;

constexpr const char* kCutShort = "a member is cut short";

} // namespace

TarReader::TarReader(std::streambuf& in) : in_(in), piece_(kPiece) {}

std::size_t TarReader::readPiece(unsigned long long size) {
    std::streamsize take = static_cast<std::streamsize>(std::min<unsigned long long>(size, piece_.size()));
    std::streamsize got = in_.sgetn(piece_.data(), take);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool TarReader::skip(unsigned long long count) {
    // Where the archive is a file, a member is skipped by seeking, whatever size it claims; its last
    // byte is still read, so an archive that ends inside it is found cut short.
    if (count > 1 && in_.pubseekoff(static_cast<std::streamoff>(count - 1), std::ios_base::cur,
                                    std::ios_base::in) != std::streampos(std::streamoff(-1)))
        count = 1;
    while (count > 0) {
        std::size_t got = readPiece(count);
        if (got == 0)
            return false;
        count -= got;
    }
    return true;
}

TarReader::Next TarReader::next(tararchive::Header& header, std::string& error) {
    if (!skip(contentLeft_ + paddingLeft_)) {
        error = kCutShort;
        return Next::Broken;
    }
    contentLeft_ = paddingLeft_ = 0;
    if (readPiece(tararchive::kBlock) != tararchive::kBlock) {
        error = "it ends before the archive's end";
        return Next::Broken;
    }
    switch (tararchive::decodeHeader(piece_.data(), header)) {
    case tararchive::HeaderKind::End:
        return Next::End;
    case tararchive::HeaderKind::Broken:
        error = "it is no tar archive";
        return Next::Broken;
    case tararchive::HeaderKind::Member:
        break;
    }
    contentLeft_ = header.size;
    paddingLeft_ = tararchive::paddingAfter(header.size);
    return Next::Member;
}

TarReader::Copy TarReader::copyContent(std::streambuf& out) {
    while (contentLeft_ > 0) {
        std::size_t got = readPiece(contentLeft_);
        if (got == 0)
            return Copy::CutShort;
        contentLeft_ -= got;
        if (out.sputn(piece_.data(), static_cast<std::streamsize>(got)) != static_cast<std::streamsize>(got))
            return Copy::WriteFailed;
    }
    return Copy::Copied;
}
