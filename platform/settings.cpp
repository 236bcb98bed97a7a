#include "platform/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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
    const auto text = ReadRegularFile(m_file, kMaxFileBytes);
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
    return UpdatePrivateFile(m_file, kMaxFileBytes, [&](const std::optional<std::string>& old) {
        IniDocument doc = old ? ParseIni(*old) : IniDocument{};
        for (const auto& value : values) {
            doc.Set(FullKey(value.section, value.key), EncodeIniString(value.text));
        }
        return FormatIni(doc);
    });
}

}  // namespace plat
