/*
 * Runs a list of named steps against the program's windows by polling on a timer. On each tick the
 * current step's finder is asked for a window, and once one is found the step is recorded and its
 * action is called. The step clock restarts on each match, so the deadline counts per step. Fail
 * keeps the first reason, stops polling, queues a reject for each visible dialog and emits
 * finished; running out of steps also emits finished.
 */
#include "app/tour/window_script.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace tour {

WindowScript::WindowScript(std::chrono::milliseconds stepDeadline, QObject* parent)
    : QObject(parent), m_deadline(stepDeadline) {
    // Polls every 20 ms; the timer goes on firing inside the nested modal runs that actions start.
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &WindowScript::poll);
}

void WindowScript::Then(QString name, Find find, Act act) {
    m_steps.push_back({std::move(name), std::move(find), std::move(act)});
}

void WindowScript::Maybe(QString name, Find find, Act act) {
    Then(std::move(name), std::move(find), std::move(act));
    m_steps.back().optional = true;
}

void WindowScript::Start() {
    m_stepStart = std::chrono::steady_clock::now();
    // With no steps, finished is emitted at once and the timer never starts.
    if (Done()) {
        emit finished();
        return;
    }
    m_timer.start();
}

void WindowScript::Later(std::function<void()> fn) {
    // qApp as context: the call runs from the event loop, not inside the caller's handler.
    QTimer::singleShot(0, qApp, std::move(fn));
}

void WindowScript::poll() {
    if (Done() || Failed()) {
        return;
    }
    Step* step = &m_steps[m_next];
    QWidget* window = step->find();
    // An optional step whose window was missed is skipped only when the very next step finds its
    // window now; otherwise the optional step keeps waiting.
    if (!window && step->optional && m_next + 1 < m_steps.size()) {
        if (QWidget* later = m_steps[m_next + 1].find()) {
            ++m_next;
            step = &m_steps[m_next];
            window = later;
        }
    }
    if (window) {
        // Advanced before act runs, so polls from a modal run that act enters go to the following
        // step.
        ++m_next;
        m_passed.push_back(step->name);
        // Restarted before act, so the next step's deadline counts from the moment this step
        // acted.
        m_stepStart = std::chrono::steady_clock::now();
        step->act(window);
        if (Done()) {
            m_timer.stop();
            emit finished();
        }
        return;
    }
    if (std::chrono::steady_clock::now() - m_stepStart > m_deadline) {
        Fail(QStringLiteral("step \"%1\": its window did not appear").arg(step->name));
    }
}

void WindowScript::Fail(const QString& why) {
    if (Failed()) {
        return;
    }
    m_failure = why;
    m_timer.stop();
    // Unwind every modal run so that the program can end and report.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
            // QPointer: the dialog may be deleted before the queued call runs.
            Later([dialog = QPointer<QDialog>(dialog)] {
                if (dialog) {
                    dialog->reject();
                }
            });
        }
    }
    emit finished();
}

}  // namespace tour
