#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/shell/message_box.h"

namespace tour {

class Shots;

// Answers the program's message boxes while it lives (through the message-box hook) and
// records each one. Answers are taken from a queue; when it is empty every box gets OK.
// With `shots`, a picture of each box is saved as well.
class MessageRecorder {
public:
    struct Seen {
        int type;
        std::string text;
    };

    explicit MessageRecorder(Shots* shots = nullptr);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void Answer(int button) { m_answers.push_back(button); }
    const std::vector<Seen>& Shown() const { return m_seen; }
    // The texts of the boxes shown so far, in order.
    std::vector<std::string> Texts() const;
    void Clear() { m_seen.clear(); }

private:
    int answer(int type, const std::string& text);

    Shots* m_shots;
    std::deque<int> m_answers;
    std::vector<Seen> m_seen;
    shell::MessageBoxHook m_previous;
};

}  // namespace tour
