#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

class QWidget;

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
    // The same for the active modal window whose class (metaObject) is `className`.
    void ThenWindow(QString name, const char* className, Act act);
    // A step whose window may come and go too fast to be seen: it is left out when the next
    // step's window shows first.
    void MaybeWindow(QString name, const char* className, Act act);
    void Maybe(QString name, Find find, Act act);

    void Start();
    bool Done() const { return m_next == m_steps.size(); }
    bool Failed() const { return !m_failure.isEmpty(); }
    const QString& Failure() const { return m_failure; }
    // Names of the steps that ran, in order.
    const std::vector<QString>& Passed() const { return m_passed; }

    // The active modal window if it is of class `className`, else nullptr.
    static QWidget* ActiveWindowOf(const char* className);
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
