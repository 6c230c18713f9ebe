#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// A one-line progress for a command that runs long on a terminal: once it has run about a second it
// shows what it does and how far its work has come (its reading, rewriting, writing or checking), redrawn in
// place at most ten times a second, and erases itself when done or before any other text goes to the same
// stream. The caller decides whether there is a terminal to show it on.
class ProgressLine {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kDelay{1000};
    static constexpr std::chrono::milliseconds kEvery{100};

    // Shows on out, a stream over terminal (the terminal's own buffer: messages written through out
    // erase the line first), what the command does (e.g. "check"); clock is the steady clock unless
    // a test gives its own.
    ProgressLine(std::ostream& out, std::string what, Clock clock = {});
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // done bytes of a file of total bytes (0 when not known) have been read.
    void update(std::uint64_t done, std::uint64_t total);
    // The work doing (a verb: "rewriting") has come to done of total (0 when not known), in bytes when
    // counted is empty, else in what counted names ("steps").
    void update(std::string_view doing, std::string_view counted, std::uint64_t done, std::uint64_t total);
    // Erases the line, when it is shown.
    void erase();

private:
    // Forwards to the terminal's buffer, erasing the line first.
    class ErasingBuf : public std::streambuf {
    public:
        ErasingBuf(ProgressLine& line, std::streambuf* terminal) : line_(line), terminal_(terminal) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        ProgressLine& line_;
        std::streambuf* terminal_;
    };

    void draw(const std::string& text);

    std::ostream& out_;
    std::streambuf* terminal_;
    ErasingBuf erasing_;
    std::string what_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawn_;
    bool shown_ = false;
};
