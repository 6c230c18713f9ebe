/*
 * Turns QListWidget into a checklist whose ticks live in the items' own check states, with no
 * separate record. Keys, callers and the count all go through checkItem() and itemChecked(), which
 * tolerate any index. With tracing on at construction, row and item changes are written out as
 * well.
 */
#include "zlistbox.h"

#include "statetrace.h"

#include <QKeyEvent>
#include <QStringList>

ZListBox::ZListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    if (StateTrace::enabled()) {
        connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
            // The row is -1 when nothing is current; item() then gives null and the text is empty.
            const QListWidgetItem* entry = item(row);
            StateTrace::write(QStringLiteral("checklist row %1 ").arg(row) +
                              StateTrace::quoted(entry ? entry->text() : QString()));
        });
        // Fires for any change to an item, so addCheckItems() also produces "unchecked" lines: its
        // entries are already in the list when their state is set.
        connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
            const char* state = entry->checkState() == Qt::Checked ? "checked" : "unchecked";
            StateTrace::write(QStringLiteral("checklist %1 %2 ").arg(row(entry)).arg(QLatin1String(state)) +
                              StateTrace::quoted(entry->text()));
        });
    }
}

void ZListBox::addCheckItems(const QStringList& texts) {
    const bool wasEmpty = count() == 0;
    for (const QString& text : texts) {
        auto* entry = new QListWidgetItem(text, this);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so even unchecked items need
        // one set.
        entry->setCheckState(Qt::Unchecked);
    }
    // Later additions leave the current row where the user put it.
    if (wasEmpty && count() > 0) {
        setCurrentRow(0);
    }
}

void ZListBox::checkItem(int index, bool checked) {
    if (QListWidgetItem* entry = item(index)) {
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

bool ZListBox::itemChecked(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry && entry->checkState() == Qt::Checked;
}

int ZListBox::checkedCount() const {
    int checked = 0;
    for (int i = 0; i < count(); ++i) {
        checked += itemChecked(i) ? 1 : 0;
    }
    return checked;
}

void ZListBox::keyPressEvent(QKeyEvent* event) {
    // The view's own Space handling also changes the selection; here it only ticks. The dialog
    // keys (Return, Escape, F1, F2) pass through the view unhandled, up to the dialog.
    if (event->key() == Qt::Key_Space) {
        // With no current row this asks for item -1, which counts as unchecked, and checkItem(-1,
        // true) then does nothing.
        checkItem(currentRow(), !itemChecked(currentRow()));
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}
