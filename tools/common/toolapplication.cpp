/*
 * Provides the one ZApplication a tool needs, either created here or borrowed.
 */
#include "toolapplication.h"

#include "zapplication.h"

ToolApplication::ToolApplication(const char* programName) {
    if (QCoreApplication::instance()) {
        app_ = qobject_cast<ZApplication*>(QCoreApplication::instance());
        return;
    }
    static char fallbackName[] = "tool";
    argv_[0] = programName ? const_cast<char*>(programName) : fallbackName;
    // Qt keeps references to argc_ and argv_, so both are members declared before owned_ and
    // outlive it.
    owned_ = std::make_unique<ZApplication>(argc_, argv_, ZApplication::GuiClient);
    app_ = owned_.get();
}

ToolApplication::~ToolApplication() = default;
