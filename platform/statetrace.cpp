#include "statetrace.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The trace file, opened on first use; -1 when the trace is off or cannot be written.
int traceFile() {
    static const int fd = [] {
        const char* path = std::getenv("VELMORA_TRACE");
        if (!path || !*path) {
            return -1;
        }
        return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }();
    return fd;
}

QString nameOf(const QWidget* widget) {
    if (!widget) {
        return QStringLiteral("none");
    }
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

} // namespace

bool StateTrace::enabled() {
    return traceFile() >= 0;
}

void StateTrace::write(const QString& what) {
    const int fd = traceFile();
    if (fd < 0) {
        return;
    }
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) {
        program = QStringLiteral("?");
    }
    const QByteArray line = (program + QLatin1Char(' ') + what + QLatin1Char('\n')).toUtf8();
    // One write per line: appends of whole lines from several programs do not mix.
    if (::write(fd, line.constData(), size_t(line.size())) < 0) {
        return; // a trace that cannot be written must not disturb the program
    }
}

QString StateTrace::quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void StateTrace::watchFocus(QApplication* app) {
    if (!enabled() || !app) {
        return;
    }
    QObject::connect(app, &QApplication::focusChanged, app,
                     [](QWidget*, QWidget* now) { write(QStringLiteral("focus ") + nameOf(now)); });
}
