#pragma once

#include <string>

// A file of velmora-cli's own in the temporary folder ($TMPDIR, else /tmp), made new (never one that
// was there), readable by its owner alone, and removed when the object goes.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the file, its name ending in suffix, and writes text into it; false, with error, when it
    // cannot (nothing is left behind then).
    bool create(const std::string& suffix, const std::string& text, std::string& error);
    // Reads the whole file as it is now into text, as import reads a file: only a regular file (links
    // followed), so nothing left in its place (a FIFO, a device) is waited on or read without end.
    // False, with error saying why, when it cannot be read.
    bool read(std::string& text, std::string& error) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
