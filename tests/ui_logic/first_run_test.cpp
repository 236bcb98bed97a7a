// Start-up's walk into account setup: who decides, what is asked, when the program goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"
#include "res/message_types.h"
#include "res/strings.h"
#include "tests/support/temp_dir.h"
#include "ui/logic/first_run.h"

namespace {

TEST(WalkIntoAccountSetup, AsksOnlyWithoutAMailAddressAndGoesOnOnlyWhenSetUp) {
    // Each case gives what is stored, scripted answers for the question and for the account
    // window, and what must follow.
    struct Case {
        const char* what;
        std::string mail;
        std::string token;
        int answer;         // to message 505
        int accountResult;  // of the account window
        bool asked;
        bool accountRun;
        bool goesOn;
    };
    // Only the mail address decides: a token alone still leads to the question, while a mail
    // address alone skips it.
    const Case cases[] = {
        {"an account", "a@example.jp", "t", IDOK, IDOK, false, false, true},
        {"a mail address without a token", "a@example.jp", "", IDOK, IDOK, false, false, true},
        {"nothing stored, declined", "", "", IDCANCEL, IDOK, true, false, false},
        {"nothing stored, account window cancelled", "", "", IDOK, IDCANCEL, true, true, false},
        {"nothing stored, set up", "", "", IDOK, IDOK, true, true, true},
        {"a token without a mail address", "", "t", IDOK, IDOK, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        // A fresh folder for each case keeps one stored account from reaching the next.
        const plat::SettingsStore settings(dir.path() / "settings.ini");
        ASSERT_TRUE(settings.StoreAccount(c.mail, c.token));
        std::vector<std::pair<int, unsigned>> asked;
        bool accountRun = false;
        // The first callback receives the question's box type and string id; the second runs where
        // the account window would run.
        const bool goesOn = uilogic::WalkIntoAccountSetup(
            settings,
            [&](int type, unsigned id) {
                asked.emplace_back(type, id);
                return c.answer;
            },
            [&] {
                accountRun = true;
                return c.accountResult;
            });
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_EQ(accountRun, c.accountRun);
        // When asked, there is exactly one question, with this box type and string id.
        if (c.asked) {
            EXPECT_EQ(
                asked,
                (std::vector<std::pair<int, unsigned>>{{MB_OKCANCEL_INFORMATION, IDS_FIRST_RUN}}));
        } else {
            EXPECT_TRUE(asked.empty());
        }
    }
}

}  // namespace
