/*
 * A bar of two buttons whose menu and slot can be swapped at run time. The constructor wires each
 * button once to a handler that looks up the key's current menu, while setClickedSlot() replaces a
 * separate connection. Clicks from the pointer and from click() both go through the button's
 * clicked signal.
 */
#include "zsoftkey.h"

#include "zoptionsmenu.h"

#include <QHBoxLayout>
#include <QPushButton>

ZSoftKey::ZSoftKey(const char* name, QWidget* parent, QObject* /*receiver*/) : QWidget(parent) {
    setObjectName(QString::fromLatin1(name ? name : ""));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    for (int key = LEFT; key <= RIGHT; ++key) {
        auto* button = new QPushButton(this);
        // The keys are reached by F1/F2; as focus targets they would break Tab between the lists.
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(key == LEFT ? QStringLiteral("leftKey") : QStringLiteral("rightKey"));
        row->addWidget(button);
        if (key == LEFT) {
            row->addStretch(1);
        }
        keys_[key].button = button;
        connect(button, &QPushButton::clicked, this, [this, key] {
            // Read at click time, so setOptMenu() needs no rewiring; the QPointer turns null when
            // the menu is destroyed, and then nothing opens.
            if (ZOptionsMenu* menu = keys_[key].menu) {
                openMenu(menu);
            }
        });
    }
}

ZSoftKey::KeyState* ZSoftKey::state(int key) {
    // Any other key gives null, which the setters ignore and the getters answer with null or an
    // empty string.
    return key == LEFT || key == RIGHT ? &keys_[key] : nullptr;
}

const ZSoftKey::KeyState* ZSoftKey::state(int key) const {
    return key == LEFT || key == RIGHT ? &keys_[key] : nullptr;
}

void ZSoftKey::setOptMenu(int key, ZOptionsMenu* menu) {
    if (KeyState* k = state(key)) {
        k->menu = menu;
    }
}

ZOptionsMenu* ZSoftKey::optMenu(int key) const {
    const KeyState* k = state(key);
    return k ? k->menu.data() : nullptr;
}

void ZSoftKey::setText(int key, const QString& text, int) {
    if (KeyState* k = state(key)) {
        k->button->setText(text);
    }
}

QString ZSoftKey::text(int key) const {
    const KeyState* k = state(key);
    return k ? k->button->text() : QString();
}

void ZSoftKey::setClickedSlot(int key, QObject* receiver, const char* slot) {
    KeyState* k = state(key);
    if (!k) {
        return;
    }
    // Only the stored connection is cut, so the constructor's menu handler stays; a null receiver
    // or slot leaves the key without one.
    disconnect(k->slot);
    k->slot = QMetaObject::Connection();
    if (receiver && slot) {
        k->slot = connect(k->button, SIGNAL(clicked()), receiver, slot);
    }
}

void ZSoftKey::click(int key) {
    if (KeyState* k = state(key)) {
        k->button->click();
    }
}

void ZSoftKey::openMenu(ZOptionsMenu* menu) {
    QSize size = menu->sizeHint();
    QPoint corner = mapToGlobal(QPoint(0, 0));
    // Places the menu's bottom at the bar's top: a bar at y 300 and a hint 80 high give y 220.
    menu->popupFirst(QPoint(corner.x(), corner.y() - size.height()));
}
