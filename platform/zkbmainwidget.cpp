/*
 * Builds a screen-sized window from a header label, a content layout that callers fill and a
 * bottom layout for one soft-key bar. setSoftKey() stores the bar in softKey_, which the F1 and F2
 * shortcuts read at each press. Timers begun through startTimer() are recorded so that
 * killTimers(), also run by the destructor, can stop them together.
 */
#include "zkbmainwidget.h"

#include "keyboardfocus.h"
#include "phonescreen.h"
#include "zsoftkey.h"

#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

ZKbMainWidget::ZKbMainWidget(int, QWidget* parent, const char* name, Qt::WindowFlags f) : QWidget(parent, f) {
    setObjectName(QString::fromLatin1(name ? name : ""));
    setFixedSize(kScreenWidth, kScreenHeight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("header"));
    header_->setAlignment(Qt::AlignCenter);
    header_->setMargin(4);
    // A label paints its background role only with auto-fill on.
    header_->setAutoFillBackground(true);
    header_->setBackgroundRole(QPalette::Highlight);
    header_->setForegroundRole(QPalette::HighlightedText);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    outer->addWidget(header_);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the content all the height that header and bar leave over.
    outer->addLayout(content_, 1);
    bottom_ = new QVBoxLayout;
    bottom_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(bottom_);

    // Shortcuts rather than keyPressEvent: the lists would otherwise see F1/F2 first.
    auto* left = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // The handler looks up softKey_ when the key is pressed, so a bar set or replaced later works
    // without reconnecting, and with no bar the key does nothing.
    connect(left, &QShortcut::activated, this, [this] {
        if (softKey_) {
            softKey_->click(ZSoftKey::LEFT);
        }
    });
    auto* right = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(right, &QShortcut::activated, this, [this] {
        if (softKey_) {
            softKey_->click(ZSoftKey::RIGHT);
        }
    });
}

ZKbMainWidget::~ZKbMainWidget() {
    killTimers();
}

void ZKbMainWidget::setMainWidgetTitle(const QString& title) {
    header_->setText(title);
    setWindowTitle(title);
}

QString ZKbMainWidget::mainWidgetTitle() const {
    return header_->text();
}

void ZKbMainWidget::setSoftKey(ZSoftKey* softKey) {
    if (softKey_ == softKey) {
        return;
    }
    if (softKey_) {
        bottom_->removeWidget(softKey_);
    }
    softKey_ = softKey;
    if (softKey_) {
        // Reparenting makes this window the bar's owner. It also hides the widget, hence the
        // show() below.
        softKey_->setParent(this);
        bottom_->addWidget(softKey_);
        softKey_->show();
    }
}

// Hides QObject::startTimer(), which isn't virtual: a call through a QObject pointer starts a
// timer that killTimers() doesn't know. An id of 0 means that no timer was started, so it isn't
// recorded.
int ZKbMainWidget::startTimer(int milliseconds) {
    int id = QObject::startTimer(milliseconds);
    if (id != 0) {
        timers_.push_back(id);
    }
    return id;
}

void ZKbMainWidget::killTimers() {
    for (int id : timers_) {
        killTimer(id);
    }
    // Qt may hand out a stopped id again, so a stale entry could later stop someone else's timer.
    timers_.clear();
}

void ZKbMainWidget::takeKeyboardBack() {
    KeyboardFocus::take(this);
}

void ZKbMainWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With no window manager nobody else gives a new window the keyboard.
    KeyboardFocus::take(this);
}
