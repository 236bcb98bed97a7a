#pragma once

#include <filesystem>
#include <string>

namespace shell {

// The per-user stored settings: an INI file with group "common" holding "mailadrs" and
// "axstok". Nothing is cached: every read goes to the file, so every reader sees the latest
// write. The file is kept at mode 0600 in a 0700 folder and replaced atomically.
class SettingsStore {
public:
    // $XDG_CONFIG_HOME (or ~/.config)/Quillmark/velkariuploader/velkariuploader.ini
    static std::filesystem::path DefaultFile();

    SettingsStore();  // uses DefaultFile() as it is at construction
    explicit SettingsStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }

    // A missing, unreadable or corrupt file reads as `def`.
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& def = "") const;
    // Returns false when the value could not be written; the previous value then stays.
    bool Write(const std::string& section, const std::string& key, const std::string& value) const;

    // The account, in section "common".
    std::string MailAddress() const { return Read("common", "mailadrs"); }
    std::string AccessToken() const { return Read("common", "axstok"); }
    bool IsAccountConfigured() const { return !MailAddress().empty() && !AccessToken().empty(); }
    // Writes "mailadrs" then "axstok".
    void StoreAccount(const std::string& mail, const std::string& token) const;
    // Writes "" to "mailadrs" then "axstok" (values are cleared, never deleted).
    void ClearAccount() const { StoreAccount("", ""); }

private:
    std::filesystem::path m_file;
};

}  // namespace shell
