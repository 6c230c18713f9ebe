/*
 * Builds a QMenu whose entries are found by number. insertItem() stores the id in the action's
 * data, item() searches for it and connectItem() relies on that search, so an entry must be
 * inserted before it is connected. popupFirst() opens the menu ready for key use.
 */
#include "zoptionsmenu.h"

#include "statetrace.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

ZOptionsMenu::ZOptionsMenu(const QRect&, QWidget* parent, const char* name, Qt::WindowFlags, int)
    : QMenu(parent) {
    setObjectName(QString::fromLatin1(name ? name : ""));
    if (StateTrace::enabled()) {
        // The highlighted entry, by its text: the entries of all the menus differ.
        connect(this, &QMenu::hovered, this, [](QAction* entry) {
            StateTrace::write(QStringLiteral("menu ") + StateTrace::quoted(entry->text()));
        });
        connect(this, &QMenu::aboutToHide, this, [] { StateTrace::write(QStringLiteral("menu closed")); });
    }
}

int ZOptionsMenu::insertItem(const QString& text, ZOptionsMenu* submenu, const QPixmap* icon, bool enabled,
                             int id, int index) {
    // A submenu brings its own action, which opens it when chosen; a plain entry gets a new action
    // owned by this menu.
    QAction* entry = submenu ? submenu->menuAction() : new QAction(this);
    entry->setText(text);
    if (icon && !icon->isNull()) {
        entry->setIcon(QIcon(*icon));
    }
    entry->setEnabled(enabled);
    entry->setData(id);
    QList<QAction*> entries = actions();
    // A null before means append. With 3 entries, index 1 inserts ahead of the second, while -1
    // and 3 both append.
    QAction* before = index >= 0 && index < entries.size() ? entries.at(index) : nullptr;
    insertAction(before, entry);
    return id;
}

QAction* ZOptionsMenu::item(int id) const {
    for (QAction* entry : actions()) {
        // Data that was never set would convert to 0 and match id 0, hence the isValid() test.
        // Only this menu is searched, not its submenus, and the first of duplicate ids wins.
        if (entry->data().isValid() && entry->data().toInt() == id) {
            return entry;
        }
    }
    return nullptr;
}

bool ZOptionsMenu::connectItem(int id, QObject* receiver, const char* slot) {
    QAction* entry = item(id);
    return entry && connect(entry, SIGNAL(triggered()), receiver, slot);
}

void ZOptionsMenu::popupFirst(const QPoint& pos) {
    QPoint at = pos;
    if (QScreen* screen = QGuiApplication::screenAt(pos)) {
        QRect area = screen->availableGeometry();
        // With a 24-pixel panel along the screen's top, a y of 10 becomes 24.
        at.setY(qMax(at.y(), area.top()));
    }
    popup(at);
    const QList<QAction*> entries = actions();
    for (QAction* entry : entries) {
        // Disabled entries, hidden ones and separators can't be chosen, so the highlight skips
        // them; if nothing else is left, none is set.
        if (entry->isEnabled() && entry->isVisible() && !entry->isSeparator()) {
            setActiveAction(entry);
            break;
        }
    }
}
