/*
 * Tests the text limits on the transfer request. Cp932Length counts a UTF-8 string as the bytes it
 * would take in CP932, with each line break counted as CR LF, and gives no value when the input is
 * not valid UTF-8. CheckTextFields walks a TransferRequest field by field and returns a verdict
 * naming the first field that is too long, not UTF-8, or holds a control character. The field
 * tests build a four-row request with WithFourRows and let each case change it through a function
 * pointer. They then compare the start of the verdict's text and the byte limit it quotes.
 */
#include "ui/logic/text_limits.h"

#include <gtest/gtest.h>

#include "res/strings.h"
#include "ui/logic/transfer_request.h"

namespace {

TEST(Cp932Length, CountsAsTheDialogsEditsCount) {
    const struct {
        const char* text;
        // An empty optional is the expected answer for input that is not valid UTF-8; otherwise it
        // holds the CP932 byte count.
        std::optional<size_t> bytes;
    } cases[] = {
        {"", 0},
        {"abc@example.jp", 14},
        {"ｱｲｳｴｵﾟ", 6},          // half-width katakana: one byte each
        {"アイウ", 6},          // full-width: two
        {"メールaddress", 13},  // mixed
        {"é", 2},
        {"\xF0\x9F\x98\x80", 2},  // outside the BMP, one character
        {"a\nb", 4},              // a line break is CR LF
        {"a\r\nb", 4},            // ... and so is CR LF itself
        {"a\rb", 4},              // a lone CR breaks the line in a multi-line edit
        {"\r\n\n", 4},
        {"caf\xE9", std::nullopt},        // Latin-1, not UTF-8
        {"\xC0\xAF", std::nullopt},       // overlong
        {"\xED\xA0\x80", std::nullopt},   // a surrogate
        {"\xE3\x82", std::nullopt},       // cut inside a character
        {"ok\xFF", std::nullopt},         // a byte UTF-8 never uses
        {"\xEF\xBD\xA1\xEF\xBE\x9F", 2},  // U+FF61 and U+FF9F, the ends of the half-width range
        {"\xEF\xBD\xA0\xEF\xBE\xA0", 4},  // U+FF60 and U+FFA0, just outside it
    };
    // The case text goes into the failure message, so a wrong count names the string that caused
    // it.
    for (const auto& c : cases) {
        EXPECT_EQ(uilogic::Cp932Length(c.text), c.bytes) << c.text;
    }
}

// Four empty recipient rows, so cases can reach rows 1 to 4 by index; every other field keeps its
// default.
uilogic::TransferRequest WithFourRows() {
    uilogic::TransferRequest r;
    r.recipients.resize(4);
    return r;
}

// Builds long inputs from a piece; for example, Repeat("名", 10) is ten full-width characters,
// which count 20 CP932 bytes.
std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

TEST(CheckTextFields, RefusesTheFirstFieldOverItsLimitOrNotUtf8NamingIt) {
    const std::string tooLong = "が長すぎます。";
    const std::string notUtf8 = "の文字コードが正しくありません(UTF-8ではありません)。";
    const std::string control = "に改行や制御文字は使えません。";
    struct Case {
        const char* what;
        void (*fill)(uilogic::TransferRequest&);
        unsigned messageId;
        std::string text;  // the start of the message: the field's name and what is wrong
        std::string limit;
    };
    // In the case that goes over by its line breaks, each "a\n" counts 3 bytes. So 341 of them
    // plus "ab" come to 1025, one over the limit of 1024, although the string itself holds only
    // 684 bytes. Likewise, 128 copies of "件" count 256 bytes against the subject limit of 255.
    const Case cases[] = {
        {"all at their limits",
         [](uilogic::TransferRequest& r) {
             for (auto& row : r.recipients) {
                 // Ten full-width characters count 20 bytes, exactly the name limit; the next case
                 // adds one "a" to reach 21.
                 row.name = Repeat("名", 10);
                 // 126 letters plus "@x" make 128 bytes, the address limit.
                 row.address = Repeat("a", 126) + "@x";
             }
             // Half-width katakana count one byte each, so 255 of them fill the subject exactly.
             r.subject = Repeat("ｱ", 255);
             // Each "メッセージ\n" counts 10 bytes for its characters and 2 for the CR LF, so 85 of
             // them give 1020 bytes. The extra "abcd" brings the total to exactly 1024.
             r.message = Repeat("メッセージ\n", 85) + "abcd";
         },
         0, "", ""},
        {"name of 21 bytes",
         [](uilogic::TransferRequest& r) { r.recipients[0].name = Repeat("名", 10) + "a"; },
         IDS_ERR_TEXT_TOO_LONG, "宛先1の名前" + tooLong, "20"},
        {"address of 129 bytes in row 3",
         [](uilogic::TransferRequest& r) { r.recipients[2].address = Repeat("a", 127) + "@x"; },
         IDS_ERR_TEXT_TOO_LONG, "宛先3のメールアドレス" + tooLong, "128"},
        {"subject of 256 bytes", [](uilogic::TransferRequest& r) { r.subject = Repeat("件", 128); },
         IDS_ERR_TEXT_TOO_LONG, "件名" + tooLong, "255"},
        {"message over by its line breaks",
         [](uilogic::TransferRequest& r) { r.message = Repeat("a\n", 341) + "ab"; },
         IDS_ERR_TEXT_TOO_LONG, "メッセージ" + tooLong, "1024"},
        {"a message of 100,000 bytes",
         [](uilogic::TransferRequest& r) { r.message = std::string(100000, 'x'); },
         IDS_ERR_TEXT_TOO_LONG, "メッセージ" + tooLong, "1024"},
        {"name not UTF-8", [](uilogic::TransferRequest& r) { r.recipients[1].name = "Jos\xE9"; },
         IDS_ERR_TEXT_NOT_UTF8, "宛先2の名前" + notUtf8, ""},
        {"address not UTF-8",
         [](uilogic::TransferRequest& r) { r.recipients[3].address = "\xFF@example.jp"; },
         IDS_ERR_TEXT_NOT_UTF8, "宛先4のメールアドレス" + notUtf8, ""},
        {"subject not UTF-8",
         [](uilogic::TransferRequest& r) { r.subject = "\x8C\x8F\x96\xBC"; },  // Shift-JIS
         IDS_ERR_TEXT_NOT_UTF8, "件名" + notUtf8, ""},
        {"message not UTF-8", [](uilogic::TransferRequest& r) { r.message = "ok\n\xC3"; },
         IDS_ERR_TEXT_NOT_UTF8, "メッセージ" + notUtf8, ""},
        {"message keeps line breaks and tabs",
         [](uilogic::TransferRequest& r) { r.message = "a\r\nb\tc\rd\ne"; }, 0, "", ""},
        {"subject with CR LF and a header",
         [](uilogic::TransferRequest& r) { r.subject = "a\r\nBcc: evil@example.jp"; },
         IDS_ERR_TEXT_CONTROL, "件名" + control, ""},
        {"address with a line break",
         [](uilogic::TransferRequest& r) {
             // A single-line field refuses CR LF, although the message field keeps the same
             // characters.
             r.recipients[0].address = "a@example.jp\r\nBcc: x@evil.example";
         },
         IDS_ERR_TEXT_CONTROL, "宛先1のメールアドレス" + control, ""},
        {"name with LF", [](uilogic::TransferRequest& r) { r.recipients[1].name = "Ta\nro"; },
         IDS_ERR_TEXT_CONTROL, "宛先2の名前" + control, ""},
        {"subject with ESC", [](uilogic::TransferRequest& r) { r.subject = "a\x1B[31m"; },
         IDS_ERR_TEXT_CONTROL, "件名" + control, ""},
        {"subject with a tab", [](uilogic::TransferRequest& r) { r.subject = "a\tb"; },
         IDS_ERR_TEXT_CONTROL, "件名" + control, ""},
        {"subject with a C1 control",
         [](uilogic::TransferRequest& r) { r.subject = "a\xC2\x85"; },  // U+0085
         IDS_ERR_TEXT_CONTROL, "件名" + control, ""},
        {"message with BEL", [](uilogic::TransferRequest& r) { r.message = "ding\x07"; },
         IDS_ERR_TEXT_CONTROL, "メッセージ" + control, ""},
        {"download password not UTF-8",
         [](uilogic::TransferRequest& r) {
             // The password is checked only when its box is set; the next case leaves the box
             // clear with the same bytes and expects acceptance.
             r.setDownloadPassword = true;
             r.downloadPassword = "pa\xE9ss";
         },
         IDS_ERR_TEXT_NOT_UTF8, "ダウンロードパスワード" + notUtf8, ""},
        {"a password not asked for is not checked",
         [](uilogic::TransferRequest& r) { r.downloadPassword = "pa\xE9ss"; }, 0, "", ""},
        // Rows first, in order, then the subject and the message.
        {"first failing field wins",
         [](uilogic::TransferRequest& r) {
             // The fields are set in reverse of the checking order. In row 2 the address is too
             // long, but the name is not UTF-8, and the expected verdict names the name, so within
             // a row the name is checked first.
             r.message = "\xFF";
             r.subject = std::string(300, 's');
             r.recipients[1].address = std::string(200, 'a');
             r.recipients[1].name = "\xFF";
         },
         IDS_ERR_TEXT_NOT_UTF8, "宛先2の名前" + notUtf8, ""},
    };
    for (const auto& c : cases) {
        auto request = WithFourRows();
        c.fill(request);
        const auto verdict = uilogic::CheckTextFields(request);
        EXPECT_EQ(verdict.messageId, c.messageId) << c.what;
        // accepted() is expected to hold exactly when no message id was chosen.
        EXPECT_EQ(verdict.accepted(), c.messageId == 0) << c.what;
        // rfind with position 0 matches only at the start, so this asserts that the text begins
        // with the field name and fault.
        EXPECT_EQ(verdict.text.rfind(c.text, 0), 0u) << c.what << ": " << verdict.text;
        // The limit is checked only for length failures, as the number followed by "バイトまで"
        // anywhere in the text.
        if (!c.limit.empty()) {
            EXPECT_NE(verdict.text.find(c.limit + "バイトまで"), std::string::npos)
                << c.what << ": " << verdict.text;
        }
    }
}

}  // namespace
