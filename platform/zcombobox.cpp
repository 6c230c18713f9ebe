/*
 * Narrows QComboBox to a fixed-width, non-editable list that Return opens, and reports what
 * happens to it as trace lines. Index and highlight changes reach trace() through connections made
 * only if tracing is on at construction; opening and closing reach it through the popup overrides.
 */
#include "zcombobox.h"

#include "statetrace.h"

#include <QAbstractItemView>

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
    if (StateTrace::enabled()) {
        // Emptying the list reports index -1, for which itemText() gives an empty text.
        connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
            trace(QStringLiteral("current %1 ").arg(index) + StateTrace::quoted(itemText(index)));
        });
        // The row highlighted in the open list, which becomes current on Return.
        connect(view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& row) {
                    trace(QStringLiteral("row %1 ").arg(row.row()) +
                          StateTrace::quoted(row.data().toString()));
                });
    }
}

void ZComboBox::showPopup() {
    QComboBox::showPopup();
    trace(QStringLiteral("open"));
}

void ZComboBox::hidePopup() {
    QComboBox::hidePopup();
    trace(QStringLiteral("closed"));
}

void ZComboBox::trace(const QString& what) const {
    StateTrace::write(QStringLiteral("list ") + objectName() + QLatin1Char(' ') + what);
}

// Takes its arguments in the opposite order to QComboBox::insertItem(), which it hides. With 3
// items, index -1 or 7 becomes 3 and appends.
void ZComboBox::insertItem(const QString& text, int index) {
    if (index < 0 || index > count()) {
        index = count();
    }
    QComboBox::insertItem(index, text);
}

void ZComboBox::setCurrentItem(int index) {
    // Without this check, -1 would clear the current item.
    if (index >= 0 && index < count()) {
        setCurrentIndex(index);
    }
}

void ZComboBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        showPopup();
        // An accepted key stops here; otherwise a surrounding dialog could take Return as its own.
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
