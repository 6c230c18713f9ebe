/*
 * Carries the menu as outline text out to a stream or file and back into the store, either
 * directly or through a round in a text editor. Import and edit both end in imported, which hands
 * the text to the store and prints what came of it. When an import is refused, editOutline reads
 * the store's lastRefusal to choose which answers to offer, so no other store operation belongs
 * between the two.
 */
#include "durable/safefile.h"
#include "menustore.h"
#include "outline/outlineimport.h"
#include "scratchfile.h"
#include "terminalquestion.h"
#include "texteditor.h"
#include "velmoracli.h"

#include <iostream>
#include <sstream>

namespace {

// whatNow spells these letters out in its question by hand, so a letter changed here must change
// there too.
const char* const kEditAgain = "e";
const char* const kLeave = "x";
const char* const kForce = "f";

// All of in, read in blocks: a stream copied into a string stream and out of it again would hold a
// large outline three times over.
std::string readAll(std::istream& in) {
    std::string text;
    char block[64 * 1024];
    // Reading goes straight to the stream's buffer: a count of zero ends the loop, and the state
    // flags of in are left as they were.
    while (std::streamsize got = in.rdbuf()->sgetn(block, sizeof block))
        text.append(block, static_cast<std::size_t>(got));
    return text;
}

// A string read in place as a stream, which an istringstream would copy first.
class StringReadBuf : public std::streambuf {
public:
    // Keeps pointers into text, which must outlive the buffer and stay unmodified. With no
    // underflow of its own, the end of the string reads as end of file.
    explicit StringReadBuf(const std::string& text) {
        // The get area is only read: nothing is put back into it.
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

} // namespace

int VelmoraCli::exportOutline(const CliArguments& args) {
    if (args.file.empty())
        return written(store_->writeOutline(out_));
    std::string why;
    // Asked before anything is prepared, so an outline never replaces a file that the store counts
    // as its own.
    if (store_->ownsPath(args.file, why))
        return failed("cannot write the outline to " + args.file + ": " + why + ", no outline written");
    safefile::Replacement file;
    bool made = file.prepare(
        args.file,
        [this](std::streambuf& buffer) {
            std::ostream out(&buffer);
            // The flush brings a late write error out here, while it can still stop the commit.
            return store_->writeOutline(out) && out.flush().good();
        },
        true, why);
    // A failure with lastError set is the store's and is told in its words; otherwise why holds
    // the reason.
    if (!made && !store_->lastError.empty())
        return refused();
    if (!made || !file.commit(why))
        return failed(why);
    return 0;
}

int VelmoraCli::importOutline(const CliArguments& args) {
    std::string text;
    if (args.file == "-") {
        text = readAll(std::cin);
    } else if (safefile::ReadResult read =
                   safefile::readFile(args.file, [&text](std::istream& in) { text = readAll(in); });
               read != safefile::ReadResult::Read) {
        return failed("cannot read the outline " + args.file + safefile::unreadReason(read) +
                      ", nothing changed");
    }
    OutlineImport import;
    import.dryRun = args.dryRun;
    import.force = args.force;
    return imported(text, import) ? 0 : 1;
}

bool VelmoraCli::imported(const std::string& outline, OutlineImport& import) {
    StringReadBuf buffer(outline);
    std::istream in(&buffer);
    // The stream reads outline in place, so the text is not copied again here.
    if (!store_->importOutline(in, import)) {
        for (const std::string& problem : import.problems)
            err_ << "velmora-cli: " << problem << '\n';
        refused();
        if (store_->lastRefusal == MenuStore::Refusal::Stale)
            err_ << "velmora-cli: export the menu again, or import the outline with --force to apply it "
                    "over that change\n";
        return false;
    }
    if (import.force && !import.changedSince.empty()) {
        std::string folders;
        for (const std::string& folder : import.changedSince)
            folders += (folders.empty() ? "" : ", ") + folder;
        err_ << "velmora-cli: the menu changed since the outline was made, in " << folders
             << "; the outline goes over that change\n";
    }
    // Changes go to out_ and remarks to err_, so the answer can be piped on by itself.
    for (const std::string& change : import.changes)
        out_ << change << '\n';
    if (import.changes.empty())
        err_ << "velmora-cli: the outline changes nothing; the menu is as it was\n";
    return true;
}

int VelmoraCli::editOutline(const CliArguments& args) {
    // Stays the yardstick for every round: text edited back to this export ends the command with
    // 0, even after a refused import.
    std::ostringstream made;
    if (!store_->writeOutline(made))
        return written(false);
    // Lives outside the loop, so after a refusal the editor opens the user's own text again, not a
    // fresh export.
    ScratchFile file;
    std::string why;
    if (!file.create(".txt", made.str(), why))
        return failed(why + ", nothing changed");
    const std::string editor = texteditor::chosen();
    bool force = args.force;
    bool edit = true;
    for (;;) {
        // A round with edit false skips the editor and counts as status 0. Below zero means the
        // editor never started; above zero is its own exit status.
        if (int status = edit ? texteditor::run(editor, file.path()) : 0)
            return failed("the editor (" + editor + ") " +
                          (status < 0 ? std::string("could not be started")
                                      : "ended with status " + std::to_string(status)) +
                          "; the menu is as it was");
        std::string text;
        if (!file.read(text, why))
            return failed("cannot read the outline back: " + why + "; the menu is as it was");
        if (text == made.str()) {
            err_ << "velmora-cli: the outline was saved unchanged; the menu is as it was\n";
            return 0;
        }
        OutlineImport import;
        import.force = force;
        if (imported(text, import))
            return 0;
        bool stale = store_->lastRefusal == MenuStore::Refusal::Stale;
        std::string answer = whatNow(stale);
        if (answer == kLeave)
            return 1;
        // Forced, the same outline goes in again; it was not edited meanwhile.
        edit = answer != kForce;
        // Once given, force holds for later rounds too, even if the next answer is to edit again.
        force = force || answer == kForce;
    }
}

std::string VelmoraCli::whatNow(bool offerForce) {
    std::string question = "What now? (e)dit the outline again, e(x)it and leave the menu as it was";
    if (offerForce)
        question += ", (f)orce it over the other change";
    question += ": ";
    // Flushed first, so that the reasons for the refusal stand before the question.
    out_.flush();
    err_.flush();
    for (;;) {
        std::string answer;
        if (!terminalquestion::ask(question, answer)) {
            err_ << "velmora-cli: no terminal to ask what now; the menu is as it was\n";
            return kLeave;
        }
        // " e\r" becomes "e". A blank line becomes empty: npos + 1 wraps to 0 in the second erase,
        // and the question is put again.
        answer.erase(0, answer.find_first_not_of(" \t"));
        answer.erase(answer.find_last_not_of(" \t\r") + 1);
        // An "f" counts only when it was offered; otherwise it is asked over like any unknown
        // answer.
        if (answer == kEditAgain || answer == kLeave || (offerForce && answer == kForce))
            return answer;
    }
}
