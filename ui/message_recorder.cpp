/*
 * Installs the recorder as the message-box hook on construction and puts the hook it replaced back
 * on destruction. Each box goes through answer, which records it, runs onShown, and then pops the
 * next queued button.
 */
#include "ui/message_recorder.h"

namespace ui {

MessageRecorder::MessageRecorder() {
    m_previous =
        ui::SetMessageBoxHook([this](int type, const std::string& text, const std::string& detail) {
            return answer(type, text, detail);
        });
}

MessageRecorder::~MessageRecorder() {
    ui::SetMessageBoxHook(std::move(m_previous));
}

int MessageRecorder::answer(int type, const std::string& text, const std::string& detail) {
    m_shown.push_back({type, text, detail});
    if (onShown) {
        onShown(m_shown.back());
    }
    // An empty queue answers IDOK, so boxes that were not scripted pass as confirmed.
    if (m_answers.empty()) {
        return IDOK;
    }
    const int button = m_answers.front();
    m_answers.pop_front();
    return button;
}

std::vector<std::string> MessageRecorder::texts() const {
    std::vector<std::string> texts;
    texts.reserve(m_shown.size());
    for (const auto& shown : m_shown) {
        texts.push_back(shown.text);
    }
    return texts;
}

}  // namespace ui
