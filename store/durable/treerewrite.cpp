/*
 * Runs a chain of passes over a menu tree, in one of two ways. Rewrite puts each output in a
 * temporary file: openStep makes it, runPass fills it and turns it into the next input, and
 * copyBack hands the last one to the tree's replacement. TrialRewrite follows the same steps with
 * strings in place of files. Both report through failed, and both log a step's closing dots only
 * when the next step starts, leaving the last step's to the caller.
 */
#include "treerewrite.h"

#include "fdreadbuf.h"
#include "fdwritebuf.h"
#include "filebytes.h"
#include "fileproblems.h"
#include "openforreading.h"
#include "readprogress.h"
#include "replacement.h"
#include "storelog.h"
#include "tempfile.h"
#include "tempnames.h"
#include "uniquefd.h"

#include <cerrno>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <unistd.h>

namespace {

struct TempFile {
    UniqueFd fd;
    std::string path;
    // The descriptor doubles as the mark of ownership: once it has been moved away or closed, the
    // path is stale and a second call unlinks nothing.
    void remove() {
        if (fd.valid()) {
            fd.reset();
            ::unlink(path.c_str());
        }
    }
};

// Logs line as it stands; the error kept for the caller (the first one only) also says why, from
// reason (an errno value, 0 for none). False, for the failing step to return.
bool failed(std::ostream& log, std::string& error, const std::string& line, int reason) {
    log << line << '\n';
    if (error.empty())
        error = safefile::withReason(line, reason);
    return false;
}

class Rewrite {
public:
    Rewrite(const std::string& treePath, const std::string& tempDir, std::ostream& log,
            safefile::Replacement& tree, std::string& error)
        : treePath_(treePath), tempDir_(tempDir), log_(log), tree_(tree), error_(error) {}
    // Covers the early returns of run: whichever temporary files are still owned go here.
    ~Rewrite() {
        current_.remove();
        next_.remove();
    }

    bool run(const std::vector<RewriteStep>& steps, std::uint64_t& lines) {
        source_ = safefile::openForReading(treePath_, sourceError_);
        lines = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (i > 0)
                logRewriteDone(log_, lines);
            log_ << steps[i].progress;
            if (!openStep(i == 0) || !runPass(steps[i], lines))
                return false;
        }
        return copyBack();
    }

private:
    bool fail(const std::string& line, int reason = 0) { return failed(log_, error_, line, reason); }

    // The phone reports both files that would not open, the tree first.
    bool openStep(bool first) {
        bool sourceOk = source_.valid();
        if (!sourceOk && first)
            fail(safefile::openFailure(treePath_), sourceError_);
        bool tempOk = safefile::createTemp(tempDir_, tempnames::nameTime(), next_.fd, next_.path);
        // errno is saved at once, since building the message may change it.
        int tempError = tempOk ? 0 : errno;
        if (!tempOk)
            fail("Open " + next_.path + " failed.", tempError);
        return sourceOk && tempOk;
    }

    bool runPass(const RewriteStep& step, std::uint64_t& lines) {
        FdReadBuf inBuffer(source_.get(), FdReadBuf::kBufferSize, readprogress::kRewriting);
        FdWriteBuf outBuffer(next_.fd.get());
        std::istream in(&inBuffer);
        std::ostream out(&outBuffer);
        std::string refusal;
        lines = step.pass(in, out, refusal);
        if (!refusal.empty())
            return fail(refusal);
        // Flushing here brings out a late write error while it can still be reported. A read
        // failure is reported ahead of a write failure.
        bool written = outBuffer.pubsync() == 0 && !outBuffer.failed();
        if (inBuffer.failed())
            return fail("Read " + sourcePath() + " failed.", inBuffer.error());
        if (!written)
            return fail("Write " + next_.path + " failed.", outBuffer.error());
        // The output becomes the next step's input; the input it came from is not needed any more.
        current_.remove();
        // Moving the descriptor leaves next_ without a file, so its remove does nothing until
        // openStep fills it again.
        current_.fd = std::move(next_.fd);
        current_.path = next_.path;
        // The duplicate shares its file offset with current_.fd, which the pass has moved by
        // writing, hence the seek to the start. Because source_ has a descriptor of its own, the
        // data stays readable after current_ is removed.
        source_.reset(dup(current_.fd.get()));
        return ::lseek(source_.get(), 0, SEEK_SET) == 0 || fail("Read " + current_.path + " failed.", errno);
    }

    bool copyBack() {
        std::string why;
        bool prepared = tree_.prepare(
            treePath_,
            [this](std::streambuf& out) {
                FdReadBuf in(source_.get(), FdReadBuf::kBufferSize, readprogress::kWriting);
                return safefile::copyAll(in, out) && !in.failed();
            },
            false, why);
        // Nothing reads the temporary file after prepare, so it goes on success and failure alike.
        current_.remove();
        return prepared || fail(why);
    }

    // Used before runPass swaps the files: in the first step current_ is empty, so the input is
    // the tree; later it is the previous step's output.
    std::string sourcePath() const { return current_.fd.valid() ? current_.path : treePath_; }

    const std::string& treePath_;
    const std::string& tempDir_;
    std::ostream& log_;
    safefile::Replacement& tree_;
    std::string& error_;
    UniqueFd source_;
    int sourceError_ = 0; // why the tree did not open
    TempFile current_;
    TempFile next_;
};

// Takes whatever is written and keeps none of it.
class DiscardBuf : public std::streambuf {
protected:
    // Returning eof would count as a failed write and set the stream's bad bit, so even an eof
    // argument is turned into another value.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// A rewrite that keeps each output in memory, for a change that is only tried.
class TrialRewrite {
public:
    TrialRewrite(const std::string& treePath, std::ostream& log, std::string& error)
        : treePath_(treePath), log_(log), error_(error) {}

    bool run(const std::vector<RewriteStep>& steps, std::uint64_t& lines) {
        int openError = 0;
        UniqueFd source = safefile::openForReading(treePath_, openError);
        lines = 0;
        std::string current;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (i > 0)
                logRewriteDone(log_, lines);
            log_ << steps[i].progress;
            // Checked after the progress text is logged, so a tree that does not open leaves the
            // same log order as in Rewrite.
            if (!source.valid())
                return fail(safefile::openFailure(treePath_), openError);
            const bool last = i + 1 == steps.size();
            if (i == 0 ? !runFirst(steps[i], source.get(), last, lines, current)
                       : !runNext(steps[i], last, lines, current))
                return false;
        }
        return true;
    }

private:
    bool fail(const std::string& line, int reason = 0) { return failed(log_, error_, line, reason); }

    bool runFirst(const RewriteStep& step, int fd, bool last, std::uint64_t& lines, std::string& output) {
        FdReadBuf inBuffer(fd);
        std::istream in(&inBuffer);
        if (!runPass(step, in, last, lines, output))
            return false;
        return !inBuffer.failed() || fail("Read " + treePath_ + " failed.", inBuffer.error());
    }

    bool runNext(const RewriteStep& step, bool last, std::uint64_t& lines, std::string& current) {
        std::istringstream in(current);
        std::string output;
        if (!runPass(step, in, last, lines, output))
            return false;
        current = std::move(output);
        return true;
    }

    // The output is kept for the next step; the last one's is let go as it is written.
    bool runPass(const RewriteStep& step, std::istream& in, bool last, std::uint64_t& lines,
                 std::string& output) {
        DiscardBuf discarded;
        std::ostringstream kept;
        std::ostream out(last ? static_cast<std::streambuf*>(&discarded) : kept.rdbuf());
        std::string refusal;
        // Only the last step may use trial, because a step before it must produce the text the
        // next one reads. With steps A and B, A runs pass even if it has a trial, and B runs trial
        // if it has one.
        lines = last && step.trial ? step.trial(in, refusal) : step.pass(in, out, refusal);
        if (!refusal.empty())
            return fail(refusal);
        if (!last)
            output = kept.str();
        return true;
    }

    const std::string& treePath_;
    std::ostream& log_;
    std::string& error_;
};

} // namespace

// The phone's copy back prints one dot per line of the temporary file and one for its final read.
void logRewriteDone(std::ostream& log, std::uint64_t lines) {
    // Three lines give four dots, then "ok".
    logDots(log, lines + 1);
    log << "ok\n";
}

bool rewriteTree(const std::string& treePath, const std::string& tempDir,
                 const std::vector<RewriteStep>& steps, std::ostream& log, safefile::Replacement& tree,
                 std::uint64_t& lines, std::string& error) {
    // failed keeps only the first message, so text left from an earlier call would hide this
    // one's.
    error.clear();
    // The Rewrite object is destroyed before the caller gets the result, so its temporary files
    // have been removed by then.
    return Rewrite(treePath, tempDir, log, tree, error).run(steps, lines);
}

bool tryRewriteTree(const std::string& treePath, const std::vector<RewriteStep>& steps, std::ostream& log,
                    std::uint64_t& lines, std::string& error) {
    error.clear();
    return TrialRewrite(treePath, log, error).run(steps, lines);
}
