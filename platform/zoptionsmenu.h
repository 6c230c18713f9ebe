#pragma once

#include <QMenu>

class QPixmap;

// The options menu of a soft key: entries with an id, an optional icon and an optional submenu.
class ZOptionsMenu : public QMenu {
    Q_OBJECT
public:
    // rect and classId only matter to the phone's skin; the menu sizes itself to its entries.
    ZOptionsMenu(const QRect& rect, QWidget* parent, const char* name, Qt::WindowFlags f, int classId);

    // Inserts an entry at index (-1 or past the end: last). A submenu opens when the entry is chosen.
    // The icon, when given and not null, is copied. Returns id.
    int insertItem(const QString& text, ZOptionsMenu* submenu, const QPixmap* icon, bool enabled, int id,
                   int index = -1);

    // Choosing entry id calls receiver's slot (a SLOT() string). Returns false for an unknown id.
    bool connectItem(int id, QObject* receiver, const char* slot);

    // The entry inserted with id, or null.
    QAction* item(int id) const;

    // Pops up with its top-left corner at pos (kept on screen) and its first entry highlighted.
    void popupFirst(const QPoint& pos);
};
