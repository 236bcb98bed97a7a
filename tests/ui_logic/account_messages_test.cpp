// A refused service address is named, with what is wrong with it in the user's words.
#include "ui/logic/account_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ServiceUrlRefusedText, NamesTheAddressAndWhatIsWrongWithIt) {
    const struct {
        const char* url;
        const char* why;  // the second line, "" when the scheme alone is wrong
    } cases[] = {
        {"http://127.0.0.1:8443", ""},
        {"https://", "https:// の後にホスト名がありません。"},
        {"https://velkari example", "ホスト名に使えない文字が含まれています。"},
        {"https://u:p@127.0.0.1:8443", "ユーザー名やパスワード (@ の前の部分) は指定できません。"},
        {"https://127.0.0.1:99999", "ポート番号は 1 から 65535 までの数字で指定してください。"},
        {"https://127.0.0.1:8443/x/",
         "ホスト名とポート番号の後にパスは指定できません (末尾の / だけは使えます)。"},
        {"https://127.0.0.1:8443/?x=1", "? で始まる部分 (クエリ) は指定できません。"},
        {"https://127.0.0.1:8443/#frag", "# で始まる部分 (フラグメント) は指定できません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string expected =
            std::string(
                "VELKARI_SERVICE_URL には https:// で始まるアドレスを指定してください。\n"
                "指定された値: ") +
            c.url;
        if (*c.why) {
            expected += std::string("\n") + c.why;
        }
        EXPECT_EQ(uilogic::ServiceUrlRefusedText(c.url), expected);
    }
}

}  // namespace
