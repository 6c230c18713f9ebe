/*
 * Keeps a free-form content widget just large enough for its children. The panel watches each
 * widget given to addChild() through an event filter, and a move or resize refits the content,
 * which sets the scroll range.
 */
#include "zscrollpanel.h"

#include <QEvent>

ZScrollPanel::ZScrollPanel(QWidget* parent, const char* name, Qt::WindowFlags f, int)
    : QScrollArea(parent), content_(new QWidget) {
    setObjectName(QString::fromLatin1(name ? name : ""));
    setWindowFlags(windowFlags() | f);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Only the children take the focus, so Tab goes from list to list.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setWidget(content_);
}

void ZScrollPanel::addChild(QWidget* widget, int x, int y) {
    if (!widget) {
        return;
    }
    widget->setParent(content_);
    widget->move(x, y);
    widget->installEventFilter(this);
    // setParent() hides a widget, so it must be shown again.
    widget->show();
    fitContent();
}

bool ZScrollPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        fitContent();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ZScrollPanel::fitContent() {
    // A child at (10, 20) sized 100x30 has right() 109 and bottom() 49, so the content needs
    // 110x50; with no children the null rectangle gives 0.
    QRect all;
    for (QObject* child : content_->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            all |= w->geometry();
        }
    }
    int width = qMax(all.right() + 1, viewport()->width());
    content_->resize(width, qMax(all.bottom() + 1, 0));
}
