/*
 * Keeps a single progress line on a terminal and takes it away before other text appears. The
 * constructor puts erasing_ in place of the stream's own buffer, so text written through the
 * stream reaches overflow or xsputn, which erase the line and pass the text on. draw and erase
 * write straight to terminal_, which keeps them from passing through erasing_ themselves.
 */
#include "progressline.h"

#include <utility>

namespace {

std::string megabytes(std::uint64_t bytes) {
    // Adding half a megabyte rounds to the nearest one: 1572864 bytes give "2 MB".
    return std::to_string((bytes + 512 * 1024) / (1024 * 1024)) + " MB";
}

// Bytes as a share of the file's size in megabytes; what else a phase counts, as "3 of 9 steps".
std::string howFar(std::string_view counted, std::uint64_t done, std::uint64_t total) {
    // The division rounds down, so 999 of 1000 shows 99%; a total of 0 is never divided by.
    if (counted.empty())
        return total > 0 ? std::to_string(done * 100 / total) + "% of " + megabytes(total) : megabytes(done);
    std::string unit = " " + std::string(counted);
    return total > 0 ? std::to_string(done) + " of " + std::to_string(total) + unit
                     : std::to_string(done) + unit;
}

} // namespace

ProgressLine::ProgressLine(std::ostream& out, std::string what, Clock clock)
    : out_(out), terminal_(out.rdbuf()), erasing_(*this, terminal_), what_(std::move(what)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      start_(clock_()) {
    out_.rdbuf(&erasing_);
}

ProgressLine::~ProgressLine() {
    erase();
    // erasing_ goes with this object, so the stream, which must still exist, gets its own buffer
    // back.
    out_.rdbuf(terminal_);
}

void ProgressLine::update(std::uint64_t done, std::uint64_t total) {
    update("reading", {}, done, total);
}

void ProgressLine::update(std::string_view doing, std::string_view counted, std::uint64_t done,
                          std::uint64_t total) {
    const auto now = clock_();
    // With updates at 1000, 1050 and 1100 ms, the first and third are drawn; the second only if
    // done equals total.
    if (now - start_ < kDelay || (shown_ && now - drawn_ < kEvery && done != total))
        return;
    drawn_ = now;
    draw("velmora-cli: " + what_ + ": " + std::string(doing) + " " + howFar(counted, done, total));
}

void ProgressLine::draw(const std::string& text) {
    // Back to the line's start, the text, and the rest of the line cleared of what stood there.
    const std::string line = "\r" + text + "\033[K";
    terminal_->sputn(line.data(), static_cast<std::streamsize>(line.size()));
    terminal_->pubsync();
    shown_ = true;
}

void ProgressLine::erase() {
    if (!shown_)
        return;
    shown_ = false;
    static const char kClear[] = "\r\033[K";
    terminal_->sputn(kClear, sizeof kClear - 1);
    terminal_->pubsync();
}

ProgressLine::ErasingBuf::int_type ProgressLine::ErasingBuf::overflow(int_type c) {
    line_.erase();
    // An end-of-file argument carries no character, so success is returned without writing.
    return traits_type::eq_int_type(c, traits_type::eof()) ? traits_type::not_eof(c)
                                                           : terminal_->sputc(traits_type::to_char_type(c));
}

std::streamsize ProgressLine::ErasingBuf::xsputn(const char* s, std::streamsize n) {
    line_.erase();
    return terminal_->sputn(s, n);
}

int ProgressLine::ErasingBuf::sync() {
    // A flush alone adds no text, so it leaves the line standing.
    return terminal_->pubsync();
}
