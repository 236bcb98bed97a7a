#pragma once

#include <QString>
#include <span>

#include "res/dialog_templates.h"

class QWidget;

namespace ui {

// One control of a dialog as the naming below sees it.
struct NamedControl {
    const res::ControlTemplate* control;
    QWidget* widget;
    QString sectionCaption;  // the caption it shows when it is a section heading, else ""
};

// Names the fields of a dialog (edits, lists, progress bars) for assistive technology and links
// each to the label that says what it holds, so that a screen reader says "件名" or "宛先 名前1"
// rather than "text". A field's label is the static text on its row, left of it, or just above
// it at its left edge; its section is the nearest heading above it. The name is the section's
// caption and the label's text ("宛先 名前1"), or whichever of the two there is. The label is
// made the field's buddy, else the heading when it labels no other field: that gives the field
// its labelled-by relation. Run again after texts or headings changed.
void NameFields(std::span<const NamedControl> controls);

// What a picture of the dialog templates says, for a screen reader; "" for one that is set at
// run time (section headings, named by their caption).
QString PictureName(int imageId);

// Keeps `widget` out of the focus chain, and so out of what assistive technology offers to
// focus, while it is hidden; it takes its focus policy back when shown.
void FocusOnlyWhileShown(QWidget* widget);

}  // namespace ui
