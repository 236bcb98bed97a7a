// The stored settings in the registry of the current user (Wine's prefix here).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"

namespace {

using plat::SettingsStore;

// Parent of every test's private key; each fixture deletes only its own subkey beneath it, so this
// root itself stays.
constexpr const char* kTestRoot = "Software\\Quillmark\\velkariuploader-test";

// A private key below the test root, deleted with everything in it afterwards.
class RegistrySettings : public ::testing::Test {
protected:
    // The key joins the process id and the test name, so parallel test processes and successive
    // tests never share values; m_key is declared before m_store, so it is already built when the
    // store's location is made from it.
    RegistrySettings()
        : m_key(std::string(kTestRoot) + "\\" + std::to_string(::GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()),
          m_store("HKEY_CURRENT_USER\\" + m_key) {}
    // Removes the whole subtree, including the group subkeys the store created; the result is
    // ignored, so a test that wrote nothing still ends cleanly.
    ~RegistrySettings() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, m_key.c_str()); }

    // The value as the system reads it, with its type.
    std::optional<std::pair<DWORD, std::wstring>> Raw(const char* group, const wchar_t* name) {
        // Each group is a subkey of the store's key, e.g. group "common" is read from m_key plus
        // "\common".
        const std::string key = m_key + "\\" + group;
        HKEY h = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &h) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        // Room for 256 wide characters; a longer value makes the query fail, and it then reads as
        // absent.
        wchar_t buffer[256] = {};
        DWORD type = 0;
        DWORD bytes = sizeof buffer;
        const LONG rc =
            ::RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
        ::RegCloseKey(h);
        if (rc != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // bytes counts everything stored, the terminator included, so "token-1" written with its
        // null comes back as 16 bytes, i.e. 8 wchar_t ending in L'\0'.
        return std::make_pair(type, std::wstring(buffer, bytes / sizeof(wchar_t)));
    }

    std::string m_key;
    SettingsStore m_store;
};

// No fixture here: the default location is only compared as text, and a default-constructed store
// must use it.
TEST(RegistrySettingsLocation, IsTheProgramsKeyOfTheCurrentUser) {
    EXPECT_EQ(SettingsStore::DefaultFile().string(),
              "HKEY_CURRENT_USER\\Software\\Quillmark\\velkariuploader\\velkariuploader");
    EXPECT_EQ(SettingsStore().file(), SettingsStore::DefaultFile());
}

TEST_F(RegistrySettings, MissingKeyOrValueReadsAsTheDefault) {
    EXPECT_EQ(m_store.Read("common", "mailadrs"), "");
    EXPECT_EQ(m_store.Read("common", "mailadrs", "def"), "def");
    EXPECT_FALSE(m_store.IsAccountConfigured());
    // Another value in the same group creates the key, so the following read shows that a missing
    // value alone still yields the default.
    ASSERT_TRUE(m_store.Write("common", "other", "x"));
    EXPECT_EQ(m_store.Read("common", "mailadrs", "def"), "def");
}

TEST_F(RegistrySettings, AccountIsStoredAsTwoStringValuesOfGroupCommon) {
    const std::string mail = "\xE5\xB1\xB1\xE7\x94\xB0@example.jp";  // 山田@example.jp
    ASSERT_TRUE(m_store.StoreAccount(mail, "token-1"));
    EXPECT_EQ(m_store.MailAddress(), mail);
    EXPECT_EQ(m_store.AccessToken(), "token-1");
    EXPECT_TRUE(m_store.IsAccountConfigured());

    const auto raw = Raw("common", L"axstok");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->first, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw->second, std::wstring(L"token-1") + L'\0');  // written with its terminator
    const auto rawMail = Raw("common", L"mailadrs");
    ASSERT_TRUE(rawMail);
    // Only the first two characters are compared, enough to show the UTF-8 mail was stored as
    // UTF-16 text.
    EXPECT_EQ(rawMail->second.substr(0, 2), L"\u5C71\u7530");
}

TEST_F(RegistrySettings, ClearingWritesEmptyValuesAndKeepsThem) {
    ASSERT_TRUE(m_store.StoreAccount("user@example.jp", "token-1"));
    ASSERT_TRUE(m_store.ClearAccount());
    EXPECT_EQ(m_store.Read("common", "mailadrs", "def"), "");
    EXPECT_EQ(m_store.Read("common", "axstok", "def"), "");
    EXPECT_FALSE(m_store.IsAccountConfigured());
    // The value still exists after clearing, only empty, which is why Read returns "" and not the
    // "def" default.
    EXPECT_TRUE(Raw("common", L"mailadrs"));
}

TEST_F(RegistrySettings, EveryStoreSeesTheLatestWrite) {
    // A second store on the same key; each must see the other's write at once, so neither may
    // answer from a copy taken earlier.
    const SettingsStore other("HKEY_CURRENT_USER\\" + m_key);
    ASSERT_TRUE(m_store.StoreAccount("a@example.jp", "t1"));
    EXPECT_EQ(other.AccessToken(), "t1");
    ASSERT_TRUE(other.StoreAccount("b@example.jp", "t2"));
    EXPECT_EQ(m_store.MailAddress(), "b@example.jp");
}

TEST(RegistrySettingsElsewhere, ALocationOutsideTheCurrentUserStoresNothing) {
    // Not below HKEY_CURRENT_USER: the write is expected to fail and reads to fall back to the
    // caller's default.
    const SettingsStore store("HKEY_LOCAL_MACHINE\\Software\\velk-test");
    EXPECT_FALSE(store.StoreAccount("a@example.jp", "t"));
    EXPECT_EQ(store.Read("common", "mailadrs", "def"), "def");
}

}  // namespace
