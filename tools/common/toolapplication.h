#pragma once

#include <memory>

class ZApplication;

// The application object a tool runs its dialog in. Qt is given only the program name: it would
// otherwise take arguments such as "-style" or "-display" out of the command line for itself,
// and an item or title with such a text would vanish and shift everything after it.
class ToolApplication {
public:
    // Creates the application, or uses the ZApplication already running in this process.
    explicit ToolApplication(const char* programName);
    ~ToolApplication();

    ToolApplication(const ToolApplication&) = delete;
    ToolApplication& operator=(const ToolApplication&) = delete;

    // The application in use; nullptr only when this process runs some other QApplication.
    ZApplication* get() const { return app_; }

private:
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<ZApplication> owned_;
    ZApplication* app_ = nullptr;
};
