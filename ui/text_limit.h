#pragma once

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace ui {

// Text limits of edits are counted in bytes of code page 932 by uilogic::Cp932Length, the count
// the command line holds its texts to as well.

// The text an edit keeps when an edit turned `before` into `after` under a limit of `limit`
// bytes: `after` itself when it fits or is no longer than `before`; otherwise the inserted part
// is cut to the characters that fit. `cursor` receives the position after the inserted part.
QString FitEditToLimit(const QString& before, const QString& after, int limit, int* cursor);

// Limits what the user can type or paste into a QLineEdit or QPlainTextEdit to `bytes` bytes:
// typing past the limit does nothing, a paste is cut to what fits. Text that the program sets
// with CDialogBase::SetDlgItemText is not limited (as with the platform's edits).
void SetTextLimit(QWidget* edit, int bytes);

// Sets the text of a limited multi-line edit whole, as the program's own text.
void SetTextUnlimited(QPlainTextEdit* edit, const QString& text);

}  // namespace ui
