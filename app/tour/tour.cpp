/*
 * Runs one scripted first use of the uploader and pictures every window it meets. It writes three
 * sample files and stops when the settings already hold a mail address. It then installs hooks so
 * message boxes are recorded and pictured, opened URLs are collected, and the save dialog answers
 * with a fixed history path. Steps from the account dialog to the main window after the upload are
 * queued on a WindowScript. The tour then starts the script, runs the first-run setup and the main
 * window's modal loop, and builds the result from the passed steps, failures, pictures, message
 * texts and the saved history file.
 */
#include "app/tour/tour.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <vector>

#include "app/about_box.h"
#include "app/main_window.h"
#include "app/tour/controls.h"
#include "app/tour/shots.h"
#include "app/tour/window_script.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/fileupload_progress_diag.h"
#include "ui/message_edit_dialog.h"
#include "ui/message_recorder.h"
#include "ui/scripted_drop.h"
#include "ui/shell_hooks.h"
#include "ui/upload_finish_dialog.h"
#include "ui/user_auth_diag.h"
#include "ui/user_auth_progress_diag.h"

namespace tour {

namespace {

// Sample files of a few sizes (so the size texts show byte, Kbyte and Mbyte) and a
// Japanese file name.
std::vector<std::string> makeSamples(const QDir& dir) {
    struct Sample {
        const char* name;
        qint64 size;
    };
    // 1,387,004 bytes is about 1.3 MiB, 183,552 bytes is 179.25 KiB, and 912 stays under a
    // kilobyte, so the sizes span Mbyte, Kbyte and byte.
    const Sample samples[] = {
        {"見積書_2026年12月.pdf", 1'387'004},
        {"site-photo.jpg", 183'552},
        {"minutes.txt", 912},
    };
    dir.mkpath(".");
    std::vector<std::string> paths;
    for (const auto& s : samples) {
        const QString path = dir.filePath(QString::fromUtf8(s.name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // A file that cannot be opened is skipped, which leaves fewer than three paths, and
            // RunTour then stops with a failure.
            continue;
        }
        QByteArray bytes(s.size, '\0');
        for (qint64 i = 0; i < s.size; ++i) {
            // A repeating run of lowercase letters; for example, i=14 gives (98+1)%26=21, which is
            // 'v'.
            bytes[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
        }
        file.write(bytes);
        // toStdString yields UTF-8, so the Japanese name is passed on as UTF-8 bytes.
        paths.push_back(path.toStdString());
    }
    return paths;
}

// Restores a file-dialog or browser hook when the tour ends.
template <class Hook, class Setter>
struct ScopedHook {
    // m_previous is initialised by calling set, which installs the new hook and returns the one it
    // replaced.
    ScopedHook(Setter set, Hook hook) : m_set(set), m_previous(set(std::move(hook))) {}
    // Runs on every return from RunTour after the hook is set, including the early failure
    // returns.
    ~ScopedHook() { m_set(std::move(m_previous)); }
    Setter m_set;
    Hook m_previous;
};

}  // namespace

TourResult RunTour(const TourOptions& options) {
    TourResult result;
    const QDir out(options.outDir);
    out.mkpath(".");
    Shots shots(out.absolutePath());
    const auto samples = makeSamples(QDir(out.filePath("samples")));
    const QString historyBase = out.absoluteFilePath("upload-history");
    const QString historyFile = historyBase + ".txt";
    // Removes the file from an earlier run, so the size check at the end sees only this run's
    // history.
    QFile::remove(historyFile);

    const plat::SettingsStore settings = options.settingsFile.empty()
                                             ? plat::SettingsStore()
                                             : plat::SettingsStore(options.settingsFile);
    // A stored mail address would skip the first-run account dialog that the first step waits for.
    if (!settings.MailAddress().empty()) {
        result.failure = QStringLiteral(
                             "the settings file %1 already holds an account; run the "
                             "tour with a fresh XDG_CONFIG_HOME")
                             .arg(QString::fromStdString(settings.file().string()));
        return result;
    }
    // Fewer than three paths means at least one sample could not be written.
    if (samples.size() != 3) {
        result.failure =
            QStringLiteral("could not write the sample files into %1").arg(out.filePath("samples"));
        return result;
    }

    ui::MessageRecorder messages;
    messages.onShown = [&](const ui::ShownMessage& shown) {
        shots.TakeMessageBox(shown.type, QString::fromStdString(shown.text),
                             QStringLiteral("message-box-%1").arg(messages.shown().size()),
                             QString::fromStdString(shown.detail));
    };
    std::vector<std::string> openedUrls;
    ScopedHook<ui::OpenUrlHook, decltype(&ui::SetOpenUrlHook)> urlHook(
        &ui::SetOpenUrlHook, [&](const std::string& url) { openedUrls.push_back(url); });
    ScopedHook<ui::SaveFileHook, decltype(&ui::SetSaveFileHook)> saveHook(
        &ui::SetSaveFileHook,
        [&](const ui::FileDialogRequest&) { return std::optional(historyBase.toStdString()); });

    CvelkariuploaderDlg window(settings);
    WindowScript script(options.stepDeadline);
    // The outer call returns a step action that only takes a picture. name is captured by copy
    // because the outer parameter is gone by the time the action runs.
    auto take = [&](const QString& name) { return [&, name](QWidget* w) { shots.Take(w, name); }; };

    script.ThenWindow<CUserAuthDiag>("account dialog", [&](QWidget* w) {
        shots.Take(w, "account-dialog");
        if (!SetControlText(w, res::IDC_MAIL_ADDR, options.mail) ||
            !SetControlText(w, res::IDC_PASSWORD, options.password)) {
            script.Fail("the account dialog has no mail address or password edit");
            return;
        }
        shots.Take(w, "account-dialog-filled");
        // Pressed once this handler has returned, so the modal run started by OK does not block
        // the script.
        ClickLater(w, res::IDC_OK);
    });
    script.MaybeWindow<CUserAuthProgressDiag>("account check", take("account-check"));
    script.ThenWindow<CvelkariuploaderDlg>("main window", [&](QWidget* w) {
        shots.Take(w, "main-window");
        // Queued so this step's handler returns before the modal about box starts.
        WindowScript::Later([&] { window.ShowAboutBox(); });
    });
    script.ThenWindow<CAboutDlg>("about box", [&](QWidget* w) {
        shots.Take(w, "about-box");
        ClickLater(w, res::IDC_OK);
    });
    script.ThenWindow<CvelkariuploaderDlg>("files dropped", [&](QWidget*) {
        // The drop is queued for the same reason: the transfer dialog that follows runs modally.
        WindowScript::Later([&] { ui::DropFiles(&window, samples); });
    });
    script.ThenWindow<CMessageEditDialog>("transfer dialog", [&](QWidget* w) {
        shots.Take(w, "transfer-dialog");
        // && stops at the first missing control, so any absent edit makes filled false. The ids
        // one above the first recipient's name and address edits are used for the second pair.
        const bool filled =
            SetControlText(w, res::IDC_RECIPIENT_NAME1, "佐藤 花子") &&
            SetControlText(w, res::IDC_RECIPIENT_ADDR1, "hanako.sato@example.jp") &&
            SetControlText(w, res::IDC_RECIPIENT_NAME1 + 1, "John Smith") &&
            SetControlText(w, res::IDC_RECIPIENT_ADDR1 + 1, "john.smith@example.com") &&
            SetControlText(w, res::IDC_SUBJECT, "12月分の見積書と現場写真") &&
            SetControlText(w, res::IDC_MESSAGE,
                           "お世話になっております。\n12月分の見積書、現場写真、議事録をお送り"
                           "します。\nご確認のほどよろしくお願いいたします。");
        if (!filled) {
            script.Fail("the transfer dialog lacks a recipient, subject or message edit");
            return;
        }
        shots.Take(w, "transfer-dialog-filled");
        ClickLater(w, res::IDC_OK);
    });
    // The progress dialog once its bar has moved (an upload this small may finish unseen).
    script.Maybe(
        "upload progress",
        [] {
            auto* w = WindowScript::ActiveWindow<CFileuploadProgressDiag>();
            auto* bar = w ? ui::FindControl<QProgressBar>(w, res::IDC_UPLOAD_PROGRESS) : nullptr;
            // The dialog counts only once its bar is above 0, so the picture never shows an empty
            // bar.
            return bar && bar->value() > 0 ? w : nullptr;
        },
        take("upload-progress"));
    script.ThenWindow<CFileuploadFinishDiag>("finish dialog", [&](QWidget* w) {
        shots.Take(w, "finish-dialog");
        // Queued in this order: save history, then OK.
        ClickLater(w, res::IDC_SAVE_HISTORY);
        ClickLater(w, res::IDC_OK);
    });
    script.ThenWindow<CvelkariuploaderDlg>("main window after the upload", [&](QWidget* w) {
        shots.Take(w, "main-window-after-upload");
        // reject ends the exec below, and RunTour goes on to build the result.
        WindowScript::Later([&] { window.reject(); });
    });
    script.Start();

    // No mail address is stored, so the account dialog steps are met inside this call.
    if (!window.SetUpAccountIfNeeded()) {
        // A failure the script already recorded is kept in place of the generic message.
        script.Fail(script.Failed()
                        ? script.Failure()
                        : QStringLiteral("the first-run account setup ended the program"));
    } else if (!script.Failed()) {
        // Runs only when setup succeeded and no step has failed yet.
        window.exec();
    }

    result.steps = QStringList(script.Passed().begin(), script.Passed().end());
    result.pictures = shots.Files();
    if (script.Failed()) {
        result.failure = script.Failure();
    } else if (!script.Done()) {
        result.failure = QStringLiteral("the main window closed before the tour was done");
    }
    // The only messages of a good first use: the first-run question and the confirmation.
    const std::vector<std::string> expected = {LoadAppString(IDS_FIRST_RUN),
                                               LoadAppString(IDS_ACCOUNT_DONE)};
    // The lists must match in full and in order, so any extra error box or a missing confirmation
    // fails the tour and lists every text seen.
    if (messages.texts() != expected) {
        QStringList seen;
        for (const auto& text : messages.texts()) {
            seen << QString::fromStdString(text);
        }
        const QString shown = QStringLiteral("messages shown: ") + seen.join(QStringLiteral(" | "));
        // Joined to any earlier failure with "; " so that both reasons show.
        result.failure = result.failure.isEmpty() ? shown : result.failure + "; " + shown;
    }
    // Checked only when everything else passed; a missing file also has size 0.
    if (result.failure.isEmpty() && QFileInfo(historyFile).size() <= 0) {
        result.failure = QStringLiteral("the upload history was not saved to ") + historyFile;
    }
    // Reported whenever the file exists, even when the tour failed.
    if (QFileInfo::exists(historyFile)) {
        result.historyFile = historyFile;
    }
    result.ok = result.failure.isEmpty();
    return result;
}

}  // namespace tour
