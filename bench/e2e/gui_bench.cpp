// GUI timings: the upload progress window's 500 ms ticks during a large upload, and the main
// window's start-up to its first paint against a bare Qt dialog. Runs offscreen; expects
// VELKARI_SERVICE_URL, VELKARI_CA_FILE and a stored account (XDG_CONFIG_HOME).
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench/median.h"
#include "platform/settings.h"
#include "ui/fileupload_progress_diag.h"

// Handed to each child so it starts with this process's own environment, including the offscreen
// platform setting.
extern char** environ;

namespace {

using bench::Median;

using Clock = std::chrono::steady_clock;

// Records when the 500 ms timers of one window fire.
class TickRecorder : public QObject {
public:
    // The pointer is only compared with each timer's parent; the recorder does not own the window.
    explicit TickRecorder(QWidget* window) : m_window(window) {}
    std::vector<Clock::time_point> ticks;

protected:
    // Installed on the application, so it sees events for every object; only a QTimer whose parent
    // is the recorded window and whose interval is exactly 500 ms is counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            auto* timer = qobject_cast<QTimer*>(watched);
            if (timer && timer->parent() == m_window && timer->interval() == 500) {
                ticks.push_back(Clock::now());
            }
        }
        // Returning false lets each timer event reach its QTimer, so recording does not change
        // what the dialog does.
        return false;
    }

private:
    QWidget* m_window;
};

// Child mode: builds the window, shows it and ends at its first paint.
template <typename Make>
int ShowUntilFirstPaint(Make make) {
    // Ends the process at the window's first Paint event, so the parent's wall time covers
    // start-up, construction, show and one paint; _Exit skips destructors and Qt shutdown, so
    // stdout is flushed first.
    struct PaintWatch : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                std::fflush(stdout);
                std::_Exit(0);
            }
            return false;
        }
    } watch;
    auto window = make();
    window->installEventFilter(&watch);
    window->open();
    // Guard: if no paint arrives within ten seconds, the child still ends, with status 1.
    QTimer::singleShot(10000, [] { std::_Exit(1); });
    return QApplication::exec();
}

// Wall time of a whole child process: start-up, window, first paint.
double TimeChild(const char* self, const char* which) {
    // The clock starts before the spawn, so process creation and Qt start-up in the child are
    // counted too.
    const auto start = Clock::now();
    pid_t pid = -1;
    char arg1[] = "--startup";
    std::string arg2 = which;
    // main recognises child mode by argc == 3 with "--startup" first.
    char* argv[] = {const_cast<char*>(self), arg1, arg2.data(), nullptr};
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    // The exit status is not examined; only the time until the child has ended counts.
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is set only when QT_QPA_PLATFORM is unset (overwrite flag 0); the children inherit
    // it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // "main" builds the real main window from the stored settings; any other word builds a bare
    // QDialog with one button as the baseline.
    if (argc == 3 && std::string(argv[1]) == "--startup") {
        if (std::string(argv[2]) == "main") {
            const plat::SettingsStore settings;
            return ShowUntilFirstPaint(
                [&] { return std::make_unique<CvelkariuploaderDlg>(settings); });
        }
        return ShowUntilFirstPaint([] {
            auto d = std::make_unique<QDialog>();
            d->setWindowTitle("VelkariUP");
            auto* button = new QPushButton("FILE", d.get());
            button->resize(110, 120);
            return d;
        });
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_gui FILE\n");
        return 2;
    }
    const plat::SettingsStore settings;

    std::printf("progress window ticks during a transfer of %s\n", argv[1]);
    {
        CFileuploadProgressDiag dialog(settings);
        // The dialog's client is given the stored account, one receiver and the file from the
        // command line before exec starts the transfer.
        auto& client = *dialog.m_client;
        client.m_strMailAddr = settings.MailAddress();
        client.m_strAccessToken = settings.AccessToken();
        client.AddReceiver("r", "r@example.jp");
        client.AddFile(argv[1]);
        client.m_nKind = CServiceClient::RK_TRANSFER;
        TickRecorder recorder(&dialog);
        // The recorder is attached only for the duration of exec and removed before it goes out of
        // scope.
        app.installEventFilter(&recorder);
        const int result = dialog.exec();
        app.removeEventFilter(&recorder);
        double worst = 0;
        // Largest absolute deviation of a gap from 500 ms: ticks at 0, 510 and 1090 ms give gaps
        // of 510 and 580, so worst is 80. With fewer than two ticks it stays 0.
        for (size_t i = 1; i < recorder.ticks.size(); ++i) {
            const double gap =
                std::chrono::duration<double, std::milli>(recorder.ticks[i] - recorder.ticks[i - 1])
                    .count();
            worst = std::max(worst, std::abs(gap - 500.0));
        }
        std::printf(
            "  result %s, %zu ticks, worst deviation from 500 ms: %.1f ms (target <= 100)\n",
            result == 1 ? "OK" : "Cancel", recorder.ticks.size(), worst);
        if (result != 1) {
            return 1;
        }
    }

    std::printf("start-up to first paint, whole process (median of 7 each, alternating)\n");
    std::vector<double> mainTimes, bareTimes;
    // Main and bare alternate so drift affects both alike; round 0 is dropped, leaving the seven
    // values per median.
    for (int i = 0; i < 8; ++i) {
        const double m = TimeChild(argv[0], "main");
        const double b = TimeChild(argv[0], "bare");
        if (i > 0) {  // the first round warms the caches
            mainTimes.push_back(m);
            bareTimes.push_back(b);
        }
    }
    std::printf("  main window %.1f ms, bare QDialog %.1f ms, ratio %.2f (target <= 1.5)\n",
                Median(mainTimes), Median(bareTimes), Median(mainTimes) / Median(bareTimes));
    return 0;
}
