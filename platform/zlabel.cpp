/*
 * Adds a text trace and automatic sizing to QLabel. Each setter updates its part of the state and
 * then calls fit(), which does the resizing, so the setters work in any order.
 */
#include "zlabel.h"

#include "statetrace.h"

ZLabel::ZLabel(const QString& text, QWidget* parent, const char* name, Qt::WindowFlags f, int)
    : QLabel(text, parent, f) {
    setObjectName(QString::fromLatin1(name ? name : ""));
}

void ZLabel::setText(const QString& text) {
    // Compared before the base call replaces the old text, so setting the same text again writes
    // nothing.
    if (StateTrace::enabled() && text != QLabel::text()) {
        StateTrace::write(QStringLiteral("label ") + StateTrace::quoted(text));
    }
    QLabel::setText(text);
    fit();
}

void ZLabel::setPreferredWidth(int width) {
    preferredWidth_ = width > 0 ? width : 0;
    setWordWrap(preferredWidth_ > 0);
    fit();
}

void ZLabel::setAutoResize(bool on) {
    autoResize_ = on;
    fit();
}

void ZLabel::fit() {
    if (!autoResize_) {
        return;
    }
    if (preferredWidth_ > 0) {
        // At least one line of the font high, even for an empty text.
        resize(preferredWidth_, qMax(heightForWidth(preferredWidth_), fontMetrics().height()));
    } else {
        resize(sizeHint());
    }
}
