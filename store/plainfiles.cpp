#include "plainfiles.h"

#include "durable/readfile.h"
#include "durable/replacement.h"

#include <istream>
#include <ostream>
#include <utility>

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
    // openForReading gives no errno for what opened but is no regular file.
    why.notRegular = read == safefile::ReadResult::Missing && read.error == 0;
    why.reason = safefile::unreadReason(read);
    return false;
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
