#include "plainfiles.h"

#include "durable/readfile.h"
#include "durable/replacement.h"

#include <istream>
#include <ostream>
#include <sstream>

bool readWholeFile(const std::string& path, std::string& text, FileUnread& why) {
    std::ostringstream all;
    safefile::ReadResult read = safefile::readFile(path, [&all](std::istream& in) { all << in.rdbuf(); });
    if (read == safefile::ReadResult::Read) {
        text = all.str();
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
