/*
 * Holds edits to a byte limit counted in code page 932: a line edit gets a validator, and a
 * plain-text edit gets a textChanged handler. Both cut an over-long change with FitEditToLimit,
 * which compares the text before and after the edit to find the inserted part and keeps only the
 * characters of it that fit. Text set through SetTextUnlimited is marked with a property and
 * passes uncut.
 */
#include "ui/text_limit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>
#include <algorithm>
#include <memory>
#include <string_view>

#include "ui/logic/text_limits.h"

namespace ui {

namespace {

// Bytes of the characters in text[from, to), counted as the command line counts its texts. A
// QString always converts to valid UTF-8.
int BytesOf(const QString& text, qsizetype from, qsizetype to) {
    const QByteArray utf8 = text.mid(from, to - from).toUtf8();
    // A length that Cp932Length cannot give counts as 0 bytes, so such text never exceeds the
    // limit.
    return static_cast<int>(
        uilogic::Cp932Length(std::string_view(utf8.constData(), utf8.size())).value_or(0));
}

constexpr const char* kProgramTextProperty = "velkProgramText";

int TextBytes(const QString& text) {
    return BytesOf(text, 0, text.size());
}

// While it validates, the line edit already holds the new text; the text before the edit is
// kept here from its last change.
class Cp932LimitValidator : public QValidator {
public:
    Cp932LimitValidator(QLineEdit* edit, int limit)
        : QValidator(edit), m_limit(limit), m_before(std::make_shared<QString>(edit->text())) {
        connect(edit, &QLineEdit::textChanged, this,
                [before = m_before](const QString& text) { *before = text; });
    }

    State validate(QString& input, int& pos) const override {
        if (TextBytes(input) > m_limit) {
            input = FitEditToLimit(*m_before, input, m_limit, &pos);
        }
        return Acceptable;
    }

private:
    int m_limit;
    std::shared_ptr<QString> m_before;
};

void LimitPlainTextEdit(QPlainTextEdit* edit, int limit) {
    auto previous = std::make_shared<QString>(edit->toPlainText());
    auto busy = std::make_shared<bool>(false);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit, previous, busy] {
        // Replacing the text below emits textChanged again; the flag keeps that nested call from
        // cutting a second time.
        if (*busy) {
            return;
        }
        const QString now = edit->toPlainText();
        if (TextBytes(now) <= limit || edit->property(kProgramTextProperty).toBool()) {
            *previous = now;
            return;
        }
        int cursor = 0;
        const QString kept = FitEditToLimit(*previous, now, limit, &cursor);
        *busy = true;
        QTextCursor c(edit->document());
        c.select(QTextCursor::Document);
        c.insertText(kept);
        // characterCount includes the document's final paragraph separator, so minus one is the
        // last valid cursor position.
        c.setPosition(std::min<int>(cursor, edit->document()->characterCount() - 1));
        edit->setTextCursor(c);
        *busy = false;
        *previous = kept;
    });
}

}  // namespace

QString FitEditToLimit(const QString& before, const QString& after, int limit, int* cursor) {
    // The edit replaced before[prefix, before.size() - suffix) with after[prefix, ...).
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    // Never split a surrogate pair at either end of the inserted part.
    if (prefix > 0 && after[prefix - 1].isHighSurrogate()) {
        --prefix;
    }
    if (suffix > 0 && after[after.size() - suffix].isLowSurrogate()) {
        --suffix;
    }
    const qsizetype insertedEnd = after.size() - suffix;
    if (cursor) {
        *cursor = static_cast<int>(insertedEnd);
    }
    const int total = TextBytes(after);
    // A change that adds no bytes is kept even above the limit, e.g. deleting from a text that was
    // set without the limit.
    if (total <= limit || total <= TextBytes(before)) {
        return after;
    }
    // Example with one byte per character: before "abcdef", after "abcXYZdef", limit 8 gives
    // prefix 3 and suffix 3, so budget = 8 - 3 - 3 = 2. That keeps "XY", returns "abcXYdef" and
    // puts the cursor at 5.
    int budget = limit - BytesOf(after, 0, prefix) - BytesOf(after, insertedEnd, after.size());
    qsizetype end = prefix;
    while (end < insertedEnd) {
        // A surrogate pair is measured as one character, so it is kept or dropped whole.
        const qsizetype step = (after[end].isHighSurrogate() && end + 1 < insertedEnd) ? 2 : 1;
        const int bytes = BytesOf(after, end, end + step);
        if (bytes > budget) {
            break;
        }
        budget -= bytes;
        end += step;
    }
    if (cursor) {
        *cursor = static_cast<int>(end);
    }
    return after.left(end) + after.mid(insertedEnd);
}

void SetTextUnlimited(QPlainTextEdit* edit, const QString& text) {
    edit->setProperty(kProgramTextProperty, true);
    edit->setPlainText(text);
    edit->setProperty(kProgramTextProperty, false);
}

void SetTextLimit(QWidget* edit, int bytes) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setValidator(new Cp932LimitValidator(line, bytes));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        LimitPlainTextEdit(plain, bytes);
    }
}

}  // namespace ui
