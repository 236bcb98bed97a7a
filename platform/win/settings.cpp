// The stored settings in the registry: HKEY_CURRENT_USER\Software\Quillmark\velkariuploader
// (the settings root), then a key named after the program ("velkariuploader", shared by the
// windows and the command-line tool), then one key per group holding REG_SZ values.
#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/settings.h"
#include "platform/win/wide_text.h"

namespace plat {

namespace {

constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER\\";

struct KeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// The key below HKEY_CURRENT_USER for a group of the store at `location`; nullopt when
// `location` names no key of the current user.
std::optional<std::wstring> GroupKey(const std::filesystem::path& location,
                                     const std::string& section) {
    const std::string text = location.string();
    if (text.size() <= kCurrentUser.size() || text.compare(0, kCurrentUser.size(), kCurrentUser)) {
        return std::nullopt;
    }
    std::string key = text.substr(kCurrentUser.size());
    if (!section.empty()) {
        key += "\\" + section;
    }
    return win::Widen(key);
}

std::optional<std::string> ReadValue(const std::wstring& keyName, const std::string& name) {
    const auto valueName = win::Widen(name);
    HKEY raw = nullptr;
    if (!valueName || ::RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_QUERY_VALUE,
                                      &raw) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const UniqueKey key(raw);
    DWORD bytes = 0;
    if (::RegQueryValueExW(key.get(), valueName->c_str(), nullptr, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key.get(), valueName->c_str(), nullptr, nullptr,
                           reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The stored type is not tested; a value stored with its terminator ends there.
    text.resize(bytes / sizeof(wchar_t));
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos) {
        text.resize(nul);
    }
    return win::Narrow(text);
}

bool WriteValue(const std::wstring& keyName, const std::string& name, const std::string& value) {
    const auto valueName = win::Widen(name);
    const auto text = win::Widen(value);
    HKEY raw = nullptr;
    if (!valueName || !text ||
        ::RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &raw, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueKey key(raw);
    const DWORD bytes = static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.get(), valueName->c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text->c_str()), bytes) == ERROR_SUCCESS &&
           ::RegFlushKey(key.get()) == ERROR_SUCCESS;
}

}  // namespace

std::filesystem::path SettingsStore::DefaultFile() {
    return std::filesystem::path(
        "HKEY_CURRENT_USER\\Software\\Quillmark\\velkariuploader\\velkariuploader");
}

std::string SettingsStore::Read(const std::string& section, const std::string& key,
                                const std::string& def) const {
    const auto keyName = GroupKey(m_file, section);
    if (!keyName) {
        return def;
    }
    auto value = ReadValue(*keyName, key);
    return value ? std::move(*value) : def;
}

// The registry has no change of several values in one step: when a later value cannot be
// written, the earlier ones get their old values back, so that both or neither change.
bool SettingsStore::WriteValues(const std::initializer_list<Value>& values) const {
    struct Done {
        std::wstring key;
        std::string name;
        std::optional<std::string> old;
    };
    std::vector<Done> done;
    for (const auto& value : values) {
        const auto keyName = GroupKey(m_file, value.section);
        bool ok = keyName.has_value();
        if (ok) {
            auto old = ReadValue(*keyName, value.key);
            ok = WriteValue(*keyName, value.key, value.text);
            if (ok) {
                done.push_back({*keyName, value.key, std::move(old)});
            }
        }
        if (!ok) {
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                if (it->old) {
                    WriteValue(it->key, it->name, *it->old);
                } else {
                    HKEY raw = nullptr;
                    const auto name = win::Widen(it->name);
                    if (name && ::RegOpenKeyExW(HKEY_CURRENT_USER, it->key.c_str(), 0,
                                                KEY_SET_VALUE, &raw) == ERROR_SUCCESS) {
                        const UniqueKey key(raw);
                        ::RegDeleteValueW(key.get(), name->c_str());
                    }
                }
            }
            return false;
        }
    }
    return true;
}

}  // namespace plat
