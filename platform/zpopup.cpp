/*
 * Lays out a dialog as header, content and soft-key bar, and leaves the content layout for
 * subclasses to fill. Button clicks and the matching keys meet in leftSoftKey() and
 * rightSoftKey(), which accept or reject unless a subclass overrides them. Title and key labels
 * are kept in the widgets themselves and read back from there.
 */
#include "zpopup.h"

#include "keyboardfocus.h"
#include "phonescreen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZPopup::ZPopup(QWidget* parent, const char* name, bool modal, Qt::WindowFlags f) : QDialog(parent, f) {
    if (name) {
        setObjectName(QString::fromLatin1(name));
    }
    setModal(modal);
    setFixedWidth(kScreenWidth);
    // Only the width is fixed; the height follows the content up to the height of the screen.
    setMaximumHeight(kScreenHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createHeader());
    content_ = new QVBoxLayout;
    content_->setContentsMargins(6, 6, 6, 6);
    // Only the content stretches, so header and bar keep their natural height.
    layout->addLayout(content_, 1);
    layout->addWidget(createSoftKeyBar());
    // Must come after createSoftKeyBar(), which creates the buttons that setSoftKeyText() writes
    // to.
    setSoftKeyText(LeftKey, tr("OK"));
    setSoftKeyText(RightKey, tr("Cancel"));
}

QWidget* ZPopup::createHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Highlight);
    header->setForegroundRole(QPalette::HighlightedText);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(6, 4, 6, 4);
    titleIcon_ = new QLabel(header);
    // Stays hidden, taking no room beside the title, until setTitleIcon() gets a picture.
    titleIcon_->hide();
    titleText_ = new QLabel(header);
    titleText_->setForegroundRole(QPalette::HighlightedText);
    QFont bold = titleText_->font();
    bold.setBold(true);
    titleText_->setFont(bold);
    row->addWidget(titleIcon_);
    row->addWidget(titleText_, 1);
    return header;
}

QWidget* ZPopup::createSoftKeyBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("softKeyBar"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Mid);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    softKeys_[LeftKey] = createSoftKeyButton();
    softKeys_[RightKey] = createSoftKeyButton();
    row->addWidget(softKeys_[LeftKey]);
    // The stretch between the buttons pushes them to opposite edges, and keeps the right one there
    // when the left is hidden.
    row->addStretch(1);
    row->addWidget(softKeys_[RightKey]);
    // The lambdas make virtual calls at click time, so a subclass's override runs although the
    // connection is made in the base constructor.
    connect(softKeys_[LeftKey], &QPushButton::clicked, this, [this] { leftSoftKey(); });
    connect(softKeys_[RightKey], &QPushButton::clicked, this, [this] { rightSoftKey(); });
    return bar;
}

QPushButton* ZPopup::createSoftKeyButton() {
    auto* button = new QPushButton(this);
    // The keys belong to F1 and F2: a button holding the focus or acting as the dialog's default
    // would steal Return and Space from the content.
    button->setFocusPolicy(Qt::NoFocus);
    // Push buttons inside a QDialog are auto-default unless told otherwise.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFlat(true);
    return button;
}

void ZPopup::setTitle(const QString& title) {
    titleText_->setText(title);
    setWindowTitle(title);
}

QString ZPopup::title() const {
    return titleText_->text();
}

void ZPopup::setTitleIcon(const QPixmap& icon) {
    // Kept so that titleIcon() can return the picture as it was given.
    icon_ = icon;
    titleIcon_->setPixmap(icon);
    titleIcon_->setVisible(!icon.isNull());
}

QPixmap ZPopup::titleIcon() const {
    return icon_;
}

// Changes only the button. keyPressEvent() doesn't look at the label, so a key with an empty text
// still acts.
void ZPopup::setSoftKeyText(SoftKey key, const QString& text) {
    softKeys_[key]->setText(text);
    // An empty button would still take clicks on an invisible area.
    softKeys_[key]->setVisible(!text.isEmpty());
}

QString ZPopup::softKeyText(SoftKey key) const {
    return softKeys_[key]->text();
}

void ZPopup::leftSoftKey() {
    accept();
}

void ZPopup::rightSoftKey() {
    reject();
}

// Gets the keys that the focused child leaves unhandled. Return and Escape are taken here before
// QDialog sees them, since it would look for a default button or call reject() directly and so
// bypass an overridden soft key.
void ZPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F1:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        leftSoftKey();
        break;
    case Qt::Key_F2:
    case Qt::Key_Escape:
        rightSoftKey();
        break;
    default:
        // Other keys keep QDialog's behaviour, including its choice to accept or ignore the event;
        // the return skips the accept() below.
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ZPopup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without a window manager nobody else gives a new window the keyboard.
    KeyboardFocus::take(this);
}
