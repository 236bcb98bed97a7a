#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/message_box.h"

namespace ui {

// One message box as the program asked for it.
struct ShownMessage {
    int type;
    std::string text;
    std::string detail{};  // shown under the text; empty for most boxes
    bool operator==(const ShownMessage&) const = default;
};

// Answers the program's message boxes while it lives (through the message-box hook) instead of
// showing them, and records each one. Answers come from a queue; once it is empty every box
// gets IDOK. For scripted runs of the windows (the tour) and their tests.
class MessageRecorder {
public:
    using OnShown = std::function<void(const ShownMessage&)>;

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Runs first for each box, before it is answered: it may picture the box, or schedule work
    // for a window that the message leads to.
    OnShown onShown;

    void Answer(int button) { m_answers.push_back(button); }
    const std::vector<ShownMessage>& shown() const { return m_shown; }
    // The texts of the boxes shown so far, in order.
    std::vector<std::string> texts() const;
    void clear() { m_shown.clear(); }

private:
    int answer(int type, const std::string& text, const std::string& detail);

    std::deque<int> m_answers;
    std::vector<ShownMessage> m_shown;
    ui::MessageBoxHook m_previous;
};

}  // namespace ui
