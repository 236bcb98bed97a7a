#pragma once

#include <string>

class QWidget;

namespace tour {

// Presses a button of a dialog by its control id once the current handler has returned, so
// that a modal run it starts does not block the caller. False when there is no such button.
bool ClickLater(QWidget* dialog, int id);

// Sets the text of a control (line or multi-line edit) found by its id; false when not found.
bool SetControlText(QWidget* dialog, int id, const std::string& text);

}  // namespace tour
