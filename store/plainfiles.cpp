#include "plainfiles.h"

#include "durable/fdreadbuf.h"
#include "durable/readfile.h"
#include "durable/replacement.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <utility>

namespace {

// Reads a file's buffer in blocks and puts the stream it serves in a bad state when a read of the file
// failed: the file's buffer ends such a read like an end of file.
class ReadErrorAsBad : public std::streambuf {
public:
    ReadErrorAsBad(std::streambuf& file, std::istream& served) : file_(file), served_(served) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        std::streamsize got = file_.sgetn(block_.get(), kBlock);
        setg(block_.get(), block_.get(), block_.get() + got);
        if (got > 0)
            return traits_type::to_int_type(*gptr());
        markIfFailed();
        return traits_type::eof();
    }

    // What is left to read, as the file's buffer tells it: a reader takes room or threads by it.
    std::streamsize showmanyc() override { return file_.in_avail(); }

    // A large read (a reader's block) takes what is buffered, then the rest straight from the file
    // into the reader's memory, not through the buffer here: the bytes are copied once, not twice.
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        const std::streamsize buffered = std::min<std::streamsize>(egptr() - gptr(), n);
        if (buffered > 0) {
            std::memcpy(s, gptr(), static_cast<std::size_t>(buffered));
            gbump(static_cast<int>(buffered));
        }
        if (buffered == n)
            return n;
        const std::streamsize got = buffered + file_.sgetn(s + buffered, n - buffered);
        if (got < n)
            markIfFailed();
        return got;
    }

private:
    void markIfFailed() {
        auto* fd = dynamic_cast<FdReadBuf*>(&file_);
        if (fd && fd->failed())
            served_.setstate(std::ios_base::badbit);
    }

    static constexpr std::streamsize kBlock = 64 * 1024;

    std::streambuf& file_;
    std::istream& served_;
    std::unique_ptr<char[]> block_{new char[kBlock]};
};

// A string read in place as a stream.
class StringReadBuf : public std::streambuf {
public:
    explicit StringReadBuf(const std::string& text) {
        // The get area is only read: nothing is put back into it.
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

void noteUnread(const safefile::ReadResult& read, FileUnread& why) {
    // openForReading gives no errno for what opened but is no regular file.
    why.notRegular = read == safefile::ReadResult::Missing && read.error == 0;
    why.reason = safefile::unreadReason(read);
}

} // namespace

std::string readAll(std::istream& in) {
    std::string text;
    char block[64 * 1024];
    while (std::streamsize got = in.rdbuf()->sgetn(block, sizeof block))
        text.append(block, static_cast<std::size_t>(got));
    return text;
}

bool readWholeFile(const std::string& path, std::string& text, FileUnread& why) {
    std::string all;
    safefile::ReadResult read = safefile::readFile(path, [&all](std::istream& in) { all = readAll(in); });
    if (read == safefile::ReadResult::Read) {
        text = std::move(all);
        return true;
    }
    noteUnread(read, why);
    return false;
}

bool readFileStream(const std::string& path, const std::function<void(std::istream&)>& read,
                    FileUnread& why) {
    safefile::ReadResult result = safefile::readFile(path, [&read](std::istream& file) {
        std::istream in(nullptr);
        ReadErrorAsBad buffer(*file.rdbuf(), in);
        in.rdbuf(&buffer);
        read(in);
    });
    if (result == safefile::ReadResult::Read)
        return true;
    noteUnread(result, why);
    return false;
}

void readStringStream(const std::string& text, const std::function<void(std::istream&)>& read) {
    StringReadBuf buffer(text);
    std::istream in(&buffer);
    read(in);
}

FileReplaced replaceWholeFile(const std::string& path, const std::function<bool(std::ostream&)>& write,
                              std::string& why) {
    safefile::Replacement file;
    bool made = file.prepare(
        path,
        [&write](std::streambuf& buffer) {
            std::ostream out(&buffer);
            return write(out) && out.flush().good();
        },
        true, why);
    if (!made)
        return FileReplaced::NotWritten;
    return file.commit(why) ? FileReplaced::Replaced : FileReplaced::NotPutThere;
}
