// Opens one window of the program, as the program opens it, and keeps it open until the process
// is ended, so that check_tree.py can read it through the accessibility bus.
//
//   a11y_window_host WINDOW
//
// WINDOW is one of the names kWindows lists. Prints "ready" on standard output once the window
// is shown. The progress windows talk to a local socket that accepts the connection and never
// answers, so they stay in progress as long as the reader needs.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/about_box.h"
#include "app/main_window.h"
#include "platform/settings.h"
#include "ui/fileupload_progress_diag.h"
#include "ui/logic/transfer_request.h"
#include "ui/message_edit_dialog.h"
#include "ui/upload_finish_dialog.h"
#include "ui/user_auth_diag.h"
#include "ui/user_auth_progress_diag.h"

namespace {

constexpr const char* kMail = "user@example.jp";

// A listening socket on 127.0.0.1 that never accepts: a TLS client connects and waits for the
// server's greeting. Returns the port, 0 on failure; the socket stays open with the process.
uint16_t SilentPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd, 8) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length)) {
        return 0;
    }
    return ntohs(address.sin_port);
}

std::string MakeFile(const QTemporaryDir& dir, const char* name, size_t size) {
    const std::string path = dir.filePath(QString::fromUtf8(name)).toStdString();
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path;
}

uilogic::FinishData Finished() {
    uilogic::FinishData data;
    data.recipientEntries = {"マイフォルダへ保管", "yamada@example.jp"};
    data.fileEntries = {"見積書.pdf (2.5Mbyte)", "a.txt (12.0byte)"};
    data.subject = "お見積りの件";
    data.message = "資料をお送りします。";
    data.datesText = "ファイル転送完了日時: 2026年12月12日 10時00分00秒\r\n";
    data.historyText = "history";
    data.myFolderUsed = true;
    return data;
}

struct Host {
    QTemporaryDir dir;
    plat::SettingsStore settings{
        std::filesystem::path(dir.filePath("velkariuploader.ini").toStdString())};
};

using Opener = std::function<std::unique_ptr<ui::CDialogBase>(Host&)>;

const std::pair<const char*, Opener> kWindows[] = {
    {"main",
     [](Host& h) {
         h.settings.StoreAccount(kMail, "token");
         return std::make_unique<CvelkariuploaderDlg>(h.settings);
     }},
    {"about", [](Host&) { return std::make_unique<CAboutDlg>(); }},
    {"account", [](Host& h) { return std::make_unique<CUserAuthDiag>(h.settings); }},
    {"account-stored",
     [](Host& h) {
         h.settings.StoreAccount(kMail, "token");
         return std::make_unique<CUserAuthDiag>(h.settings);
     }},
    {"auth-progress", [](Host&) { return std::make_unique<CUserAuthProgressDiag>(); }},
    {"transfer",
     [](Host& h) {
         h.settings.StoreAccount(kMail, "token");
         auto dialog = std::make_unique<CMessageEditDialog>(h.settings);
         dialog->m_files = {MakeFile(h.dir, "見積書.pdf", 2500), MakeFile(h.dir, "a.txt", 12)};
         return dialog;
     }},
    {"upload-progress",
     [](Host& h) {
         h.settings.StoreAccount(kMail, "token");
         return std::make_unique<CFileuploadProgressDiag>(h.settings);
     }},
    {"finish",
     [](Host&) {
         auto dialog = std::make_unique<CFileuploadFinishDiag>();
         dialog->SetFinishData(Finished());
         return dialog;
     }},
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string wanted = argc > 1 ? argv[1] : "";
    const uint16_t port = SilentPort();
    if (port == 0) {
        std::fprintf(stderr, "a11y_window_host: no local socket\n");
        return 2;
    }
    const std::string url = "https://127.0.0.1:" + std::to_string(port);
    setenv("VELKARI_SERVICE_URL", url.c_str(), 1);

    Host host;
    for (const auto& [name, open] : kWindows) {
        if (wanted != name) {
            continue;
        }
        const std::unique_ptr<ui::CDialogBase> window = open(host);
        window->open();
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    std::fprintf(stderr, "usage: a11y_window_host WINDOW (");
    for (const auto& [name, open] : kWindows) {
        std::fprintf(stderr, " %s", name);
    }
    std::fprintf(stderr, " )\n");
    return 2;
}
