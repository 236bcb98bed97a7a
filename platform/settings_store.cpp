// What every settings store does alike, whether its values live in a file or in the registry.
#include <utility>

#include "platform/settings.h"

namespace plat {

SettingsStore::SettingsStore() : m_file(DefaultFile()) {}

SettingsStore::SettingsStore(std::filesystem::path file) : m_file(std::move(file)) {}

bool SettingsStore::Write(const std::string& section, const std::string& key,
                          const std::string& value) const {
    return WriteValues({{section, key, value}});
}

// The mail address and the token always change together.
bool SettingsStore::StoreAccount(const std::string& mail, const std::string& token) const {
    return WriteValues({{"common", "mailadrs", mail}, {"common", "axstok", token}});
}

}  // namespace plat
