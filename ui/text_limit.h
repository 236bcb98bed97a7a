#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

class QPlainTextEdit;
class QWidget;

namespace ui {

// Text limits of edits are counted in bytes of code page 932, the code page the program's texts
// were written for: one byte for an ASCII character or a half-width katakana (U+FF61..U+FF9F),
// two for every other character. A line break of a multi-line edit counts as CR LF.
int Cp932CharBytes(char32_t c);
size_t Cp932Length(std::string_view utf8);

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
