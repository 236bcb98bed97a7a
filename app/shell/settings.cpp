/*
 * Keeps per-user settings in an INI file through QSettings, opening the file afresh on every Read
 * and Write so no value is cached between calls. Before each write, PrepareFile makes sure the
 * folder exists with mode 0700 and the file exists with mode 0600. Write then lets QSettings sync
 * the value and sets the mode again. StoreAccount issues two separate Writes, mail first and token
 * second.
 */
#include "app/shell/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <cstdlib>
#include <system_error>

namespace shell {

namespace {

// "common" and "mailadrs" give "common/mailadrs", which QSettings stores as key mailadrs under
// [common].
QString Key(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

// The folder is private to the user and the file exists with mode 0600 before QSettings writes
// it, so its atomic replacement (a temporary file renamed over it) keeps that mode.
bool PrepareFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto dir = file.parent_path();
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return false;
    }
    ::chmod(dir.c_str(), 0700);
    // O_NOFOLLOW makes this open fail on a symbolic link, so Write returns false. O_CREAT without
    // O_TRUNC leaves an existing file's contents intact.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

}  // namespace

std::filesystem::path SettingsStore::DefaultFile() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is used. A relative or empty one falls back to
    // $HOME/.config, and with no HOME set it falls back to /tmp/.config.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : "/tmp") / ".config";
    }
    return base / "Quillmark" / "velkariuploader" / "velkariuploader.ini";
}

SettingsStore::SettingsStore() : m_file(DefaultFile()) {}

SettingsStore::SettingsStore(std::filesystem::path file) : m_file(std::move(file)) {}

std::string SettingsStore::Read(const std::string& section, const std::string& key,
                                const std::string& def) const {
    std::error_code ec;
    // A missing path or a folder returns def before QSettings is opened.
    if (!std::filesystem::is_regular_file(m_file, ec)) {
        return def;
    }
    QSettings settings(QString::fromStdString(m_file.string()), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return def;
    }
    const QVariant value = settings.value(Key(section, key));
    if (!value.isValid() || !value.canConvert<QString>()) {
        return def;
    }
    return value.toString().toStdString();
}

bool SettingsStore::Write(const std::string& section, const std::string& key,
                          const std::string& value) const {
    if (!PrepareFile(m_file)) {
        return false;
    }
    QSettings settings(QString::fromStdString(m_file.string()), QSettings::IniFormat);
    settings.setValue(Key(section, key), QString::fromStdString(value));
    settings.sync();
    ::chmod(m_file.c_str(), 0600);
    // The status after sync tells whether the value reached the file.
    return settings.status() == QSettings::NoError;
}

void SettingsStore::StoreAccount(const std::string& mail, const std::string& token) const {
    Write("common", "mailadrs", mail);
    Write("common", "axstok", token);
}

}  // namespace shell
