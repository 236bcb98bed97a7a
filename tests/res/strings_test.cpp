#include <gtest/gtest.h>

#include "res/strings.h"
#include "tests/support/scoped_env.h"

TEST(StringTable, ExactEntries) {
    struct Case {
        uint16_t id;
        const char* bytes;
    };
    const Case cases[] = {
        // The blank after the hyphen is U+3000 (E3 80 80).
        {118,
         "\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89\xE5\xAE"
         "\x8C\xE4\xBA\x86 -\xE3\x80\x80Velkari\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97\xE3\x83"
         "\xAD\xE3\x83\xBC\xE3\x83\x80\xE3\x83\xBC"},
        {505,
         "Velkariアップローダーの利用にはVelkariアカウントの設定が必要です。\n"
         "Velkariアカウントの設定を開始します。"},
        {119, "ファイル転送完了日時: %Y年%m月%d日 %H時%M分%S秒\r\n"},
        {315,
         "アップロード元ファイルの削除に失敗しました。\nファイルが別のアプリケーションで"
         "利用されている可能性があります。"},
        {110, "%3.1f%sのファイルが選択されています。"},
        {999, ""},
        {0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadAppString(c.id), c.bytes) << "id " << c.id;
    }
}

TEST(StringTable, ExplanationNamesTheServiceInUse) {
    testsupport::ScopedEnv env;
    env.set("VELKARI_SERVICE_URL", "https://127.0.0.1:4443");
    EXPECT_EQ(LoadAppString(121),
              "Velkari(https://127.0.0.1:4443/)経由でSSL暗号化通信によりファイル転送します。");
}

// The one filler of the table's placeholders: the first one is replaced, a text without it is
// left as it is (never an error), and the value is taken as it stands.
TEST(StringTable, FillInReplacesTheFirstPlaceholderOnly) {
    const struct {
        const char* text;
        const char* placeholder;
        const char* value;
        const char* filled;
    } cases[] = {
        {"%s は既に存在します。", "%s", "/tmp/a.txt", "/tmp/a.txt は既に存在します。"},
        {"%s と %s", "%s", "x", "x と %s"},
        {"置き換えますか?", "%s", "x", "置き換えますか?"},
        {"%3.1f%sのファイル", "%3.1f", "1.5", "1.5%sのファイル"},
        {"宛先%u", "%u", "2", "宛先2"},
        {"%s", "%s", "100%s", "100%s"},
        {"", "%s", "x", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillIn(c.text, c.placeholder, c.value), c.filled) << c.text;
    }
    EXPECT_EQ(FormatAppString(314, "ignored"), "アップロード履歴の出力に失敗しました");
    EXPECT_EQ(FormatAppString(999, "x"), "");
}
