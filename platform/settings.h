#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace plat {

// The per-user stored settings: an INI file with group "common" holding "mailadrs" and
// "axstok", in the form Qt's QSettings reads and writes. Nothing is cached: every read goes to
// the file, so every reader sees the latest write. The file is kept at mode 0600 in a 0700
// folder and replaced atomically; other groups and keys in it are kept. A symbolic link at the
// path is followed to a regular file the user owns, which is then replaced beside itself (the
// link stays); any other link reads as nothing and is never written through.
// On Windows the "file" is a registry key of the current user (its full name, beginning with
// "HKEY_CURRENT_USER\"), the group a key below it and the values REG_SZ, as the framework
// the program was first written with keeps its profile.
class SettingsStore {
public:
    // $XDG_CONFIG_HOME (or ~/.config)/Quillmark/velkariuploader/velkariuploader.ini; on Windows
    // HKEY_CURRENT_USER\Software\Quillmark\velkariuploader\velkariuploader
    static std::filesystem::path DefaultFile();

    SettingsStore();  // uses DefaultFile() as it is at construction
    explicit SettingsStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }

    // A missing, unreadable, oversized or corrupt file, or anything but a regular file at the
    // path, reads as `def`.
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& def = "") const;
    // Returns false when the value could not be stored; the file then stays as it was.
    bool Write(const std::string& section, const std::string& key, const std::string& value) const;

    // The account, in section "common".
    std::string MailAddress() const { return Read("common", "mailadrs"); }
    std::string AccessToken() const { return Read("common", "axstok"); }
    bool IsAccountConfigured() const { return !MailAddress().empty() && !AccessToken().empty(); }
    // Stores "mailadrs" and "axstok" together in one replacement of the file: both or neither.
    bool StoreAccount(const std::string& mail, const std::string& token) const;
    // Writes "" to "mailadrs" and "axstok" (values are cleared, never deleted).
    bool ClearAccount() const { return StoreAccount("", ""); }

private:
    struct Value {
        std::string section;
        std::string key;
        std::string text;
    };
    bool WriteValues(const std::initializer_list<Value>& values) const;

    std::filesystem::path m_file;
};

}  // namespace plat
