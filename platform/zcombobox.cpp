#include "zcombobox.h"

#include <QKeyEvent>

namespace {
constexpr int kListWidth = 140;
}

ZComboBox::ZComboBox(QWidget* parent, const char* name, bool) : QComboBox(parent) {
    setObjectName(QString::fromLatin1(name ? name : ""));
    setEditable(false);
    // Long names must not push the list off a 240-pixel screen.
    setFixedWidth(kListWidth);
    setFocusPolicy(Qt::StrongFocus);
}

void ZComboBox::insertItem(const QString& text, int index) {
    if (index < 0 || index > count()) {
        index = count();
    }
    QComboBox::insertItem(index, text);
}

void ZComboBox::setCurrentItem(int index) {
    if (index >= 0 && index < count()) {
        setCurrentIndex(index);
    }
}

void ZComboBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
