#pragma once

#include <QLabel>

// A text label. With auto-resize on it wraps at its preferred width and grows to fit its text.
class ZLabel : public QLabel {
    Q_OBJECT
public:
    // classId only matters to the phone's skin.
    ZLabel(const QString& text, QWidget* parent, const char* name, Qt::WindowFlags f, int classId);

    // Shows text, resizing to fit when auto-resize is on.
    void setText(const QString& text);
    // The width the label wraps its text at; 0 for none.
    void setPreferredWidth(int width);
    // Resizes to fit the text now and after every setText.
    void setAutoResize(bool on);

private:
    void fit();

    int preferredWidth_ = 0;
    bool autoResize_ = false;
};
