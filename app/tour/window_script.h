#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

namespace tour {

// Drives the program's modal windows from the outside, one step at a time: each step waits
// (polled by a timer, with a deadline) for a window to become the active modal window, then
// acts on it. Actions that open another modal window must do so queued (see Later), so that
// the script keeps polling inside the nested modal run.
class WindowScript : public QObject {
    Q_OBJECT
public:
    using Find = std::function<QWidget*()>;
    using Act = std::function<void(QWidget*)>;

    explicit WindowScript(std::chrono::milliseconds stepDeadline = std::chrono::seconds(30),
                          QObject* parent = nullptr);

    // Adds a step that waits for `find` to return a window and then calls `act` with it.
    void Then(QString name, Find find, Act act);
    // The same for the active modal window when it is a T.
    template <class T>
    void ThenWindow(QString name, Act act) {
        Then(std::move(name), &ActiveWindow<T>, std::move(act));
    }
    // A step whose window may come and go too fast to be seen: it is left out when the next
    // step's window shows first.
    void Maybe(QString name, Find find, Act act);
    template <class T>
    void MaybeWindow(QString name, Act act) {
        Maybe(std::move(name), &ActiveWindow<T>, std::move(act));
    }

    void Start();
    bool Done() const { return m_next == m_steps.size(); }
    bool Failed() const { return !m_failure.isEmpty(); }
    const QString& Failure() const { return m_failure; }
    // Names of the steps that ran, in order.
    const std::vector<QString>& Passed() const { return m_passed; }

    // The active modal window if it is a T and shown, else nullptr.
    template <class T>
    static T* ActiveWindow() {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        return modal && modal->isVisible() ? modal : nullptr;
    }
    // Runs `fn` from the event loop once the current handler has returned.
    static void Later(std::function<void()> fn);

    // Stops the script with `why` and ends every modal run, so that the program can report.
    void Fail(const QString& why);

signals:
    void finished();

private:
    void poll();

    struct Step {
        QString name;
        Find find;
        Act act;
        bool optional = false;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::chrono::milliseconds m_deadline;
    std::chrono::steady_clock::time_point m_stepStart;
    QTimer m_timer;
    QString m_failure;
    std::vector<QString> m_passed;
};

}  // namespace tour
