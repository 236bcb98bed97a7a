#include "platform/settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/ini_document.h"
#include "platform/ini_value.h"
#include "platform/private_file.h"

namespace plat {

namespace {

// Far above any settings file this program writes; a larger file is not one of ours.
constexpr size_t kMaxFileBytes = 1 << 20;

std::string FullKey(const std::string& section, const std::string& key) {
    return section.empty() ? key : section + "/" + key;
}

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir == '/') {
        return found->pw_dir;
    }
    return "/tmp";
}

// The file the settings live in: `path` itself, or the regular file that a symbolic link there
// leads to when the user owns it (people keep their configuration in a dotfiles folder and link
// it). nullopt for any other link: to something else, to nothing, or to another user's file.
std::optional<std::filesystem::path> FileBehind(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    std::error_code error;
    const auto target = std::filesystem::canonical(path, error);
    if (error || ::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::getuid()) {
        return std::nullopt;
    }
    return target;
}

}  // namespace

std::filesystem::path SettingsStore::DefaultFile() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        base = HomeFolder() / ".config";
    }
    return base / "Quillmark" / "velkariuploader" / "velkariuploader.ini";
}

std::string SettingsStore::Read(const std::string& section, const std::string& key,
                                const std::string& def) const {
    const auto file = FileBehind(m_file);
    const auto text = file ? ReadRegularFile(*file, kMaxFileBytes) : std::nullopt;
    if (!text) {
        return def;
    }
    const IniDocument doc = ParseIni(*text);
    if (!doc.wellFormed) {
        return def;
    }
    const std::string* raw = doc.Find(FullKey(section, key));
    if (!raw) {
        return def;
    }
    auto value = DecodeIniString(*raw);
    return value ? std::move(*value) : def;
}

bool SettingsStore::WriteValues(const std::initializer_list<Value>& values) const {
    const auto file = FileBehind(m_file);
    if (!file) {
        return false;
    }
    // Written beside the link's target, so the link stays a link; that folder is the user's own
    // and keeps its permissions (the file itself is still 0600).
    return UpdatePrivateFile(
        *file, kMaxFileBytes,
        [&](const std::optional<std::string>& old) {
            IniDocument doc = old ? ParseIni(*old) : IniDocument{};
            for (const auto& value : values) {
                doc.Set(FullKey(value.section, value.key), EncodeIniString(value.text));
            }
            return FormatIni(doc);
        },
        *file == m_file ? FolderAccess::MakePrivate : FolderAccess::Keep);
}

}  // namespace plat
