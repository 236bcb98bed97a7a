/*
 * Installs itself as the message-box hook for as long as it lives and puts the previous hook back
 * when destroyed. Each box is recorded, pictured when Shots is given, and answered from a
 * first-in, first-out queue of buttons, with IDOK once the queue is empty.
 */
#include "app/tour/message_recorder.h"

#include <QString>

#include "app/tour/shots.h"

namespace tour {

MessageRecorder::MessageRecorder(Shots* shots) : m_shots(shots) {
    // The hook captures this, which is why copying is deleted; the destructor replaces the hook
    // before the object goes.
    m_previous = shell::SetMessageBoxHook(
        [this](int type, const std::string& text) { return answer(type, text); });
}

MessageRecorder::~MessageRecorder() {
    shell::SetMessageBoxHook(std::move(m_previous));
}

int MessageRecorder::answer(int type, const std::string& text) {
    m_seen.push_back({type, text});
    if (m_shots) {
        m_shots->TakeMessageBox(type, QString::fromStdString(text),
                                QStringLiteral("message-box-%1").arg(m_seen.size()));
    }
    if (m_answers.empty()) {
        return IDOK;
    }
    const int button = m_answers.front();
    m_answers.pop_front();
    return button;
}

std::vector<std::string> MessageRecorder::Texts() const {
    std::vector<std::string> texts;
    for (const auto& s : m_seen) {
        texts.push_back(s.text);
    }
    return texts;
}

}  // namespace tour
