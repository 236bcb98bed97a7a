// The settings file in the INI form Qt's QSettings reads and writes. The file texts below are
// what QSettings (Qt 6; the \xNNNN forms: Qt 5) wrote, or hand-written variants it reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ini_document.h"
#include "platform/ini_value.h"
#include "platform/settings.h"
#include "tests/support/temp_dir.h"

using plat::SettingsStore;
using testsupport::TempDir;

namespace {

using namespace std::string_literals;

// Passed as the default to Read, so a case that expects it shows the key was not found or not read
// as text; no real expected value equals it.
constexpr const char* kAbsent = "<absent>";

// One file text together with the section and key to read from it and the value expected.
struct FileCase {
    const char* name;
    std::string text;
    std::string section;
    std::string key;
    std::string expected;  // kAbsent: the key reads as the default
};

}  // namespace

TEST(SettingsFileFormat, ReadsWhatQSettingsWrites) {
    // Worked examples from the table: the octal escapes \101 and \60 are 65 and 48, that is "A0".
    // In "\x1\x66\x30z" each escape stops at the next backslash, giving byte 1 and then "f0z". An
    // unclosed header makes the whole file read as absent, not just the lines after it.
    const FileCase cases[] = {
        {"qt6 utf-8", "[common]\naxstok=\"tok=en;1\"\nmailadrs=山田.太郎@例え.jp\n", "common",
         "mailadrs", "山田.太郎@例え.jp"},
        {"quoted for ; and =", "[common]\naxstok=\"tok=en;1\"\nmailadrs=a\n", "common", "axstok",
         "tok=en;1"},
        {"quoted blanks", "[common]\nmailadrs=\" x@y \"\n", "common", "mailadrs", " x@y "},
        {"escapes", "[common]\naxstok=a\\\\b\\\"c\\td\\x1\n", "common", "axstok", "a\\b\"c\td\x01"},
        {"line breaks", "[common]\naxstok=nl\\nx\\r\\n\n", "common", "axstok", "nl\nx\r\n"},
        {"hex digit after an escape", "[common]\nk=\\x1\\x66\\x30z\n", "common", "k",
         "\x01"
         "f0z"},
        {"qt5 utf-16 escapes", "[common]\nmailadrs=\\x5c71\\x7530@\\x4f8b.jp\n", "common",
         "mailadrs", "山田@例.jp"},
        {"qt5 surrogate pair", "[common]\nk=\\xd83d\\xde00\n", "common", "k", "😀"},
        {"lone surrogate", "[common]\nk=\\xdc00x\n", "common", "k", "?x"},
        {"empty value", "[common]\nmailadrs=\n", "common", "mailadrs", ""},
        {"leading @", "[common]\nk=@@at\n", "common", "k", "@at"},
        {"text with NUL", "[common]\nk=@String(x\\0y)\n", "common", "k", "x\0y"s},
        {"byte array", "[common]\nk=@ByteArray(ab\\0\\x63)\n", "common", "k", "ab\0c"s},
        {"byte array of UTF-8", "[common]\nk=@ByteArray(\\xe6\\x97\\xa5)\n", "common", "k", "日"},
        {"invalid", "[common]\nk=@Invalid()\n", "common", "k", kAbsent},
        {"list", "[common]\nk=a, b\n", "common", "k", kAbsent},
        {"typed value", "[common]\nk=@Rect(1 2 3 4)\n", "common", "k", kAbsent},
        {"unknown marker", "[common]\nk=@Foo(bar)\n", "common", "k", "@Foo(bar)"},
        {"blanks around", "; note\n[common]\n  mailadrs  =  a b  \n", "common", "mailadrs", "a b"},
        {"comment after value", "[common]\nmailadrs=abc ; note\n", "common", "mailadrs", "abc"},
        {"quotes keep ;", "[common]\nmailadrs=\"a;b\" ; note\n", "common", "mailadrs", "a;b"},
        {"continued line", "[common]\nmailadrs=ab\\\ncd\n", "common", "mailadrs", "abcd"},
        {"quoted line break", "[common]\nmailadrs=\"a\nb\"\nnext=1\n", "common", "mailadrs",
         "a\nb"},
        {"unknown escape dropped", "[common]\nk=a\\qb\\xg\n", "common", "k", "abg"},
        {"octal escape", "[common]\nk=\\101\\60\n", "common", "k", "A0"},
        {"CR LF lines", "[common]\r\nmailadrs=m\r\naxstok=t\r\n", "common", "axstok", "t"},
        {"byte order mark", "\xEF\xBB\xBF[common]\nmailadrs=m\n", "common", "mailadrs", "m"},
        {"last value wins", "[common]\nk=one\n[other]\nk=x\n[common]\nk=two\n", "common", "k",
         "two"},
        {"percent-escaped names", "[%63ommon]\n%6Dailadrs=m\n", "common", "mailadrs", "m"},
        {"escaped key chars", "[common]\nkey%20with%20space=s\n%U65E5%U672C=j\n", "common", "日本",
         "j"},
        {"key path outside a section", "[General]\ncommon\\mailadrs=r\n", "common", "mailadrs",
         "r"},
        {"names are case-sensitive", "[Common]\nmailadrs=x\n", "common", "mailadrs", kAbsent},
        {"[General] is the root", "[general]\ntop=1\n", "", "top", "1"},
        {"%General is a section", "[%General]\nk=g\n", "General", "k", "g"},
        {"invalid UTF-8",
         "[common]\nk=\xff"
         "a\n",
         "common", "k",
         "\xEF\xBF\xBD"
         "a"},
        {"unclosed header: a corrupt file", "[common]\nmailadrs=m\n[broken\n", "common", "mailadrs",
         kAbsent},
        {"line without '='", "[common]\njunk\nmailadrs=m\n", "common", "mailadrs", "m"},
    };
    // Each case gets a fresh folder and store, so one case's file never leaks into the next.
    for (const auto& c : cases) {
        TempDir dir;
        SettingsStore store(dir.writeFile("s.ini", c.text));
        EXPECT_EQ(store.Read(c.section, c.key, kAbsent), c.expected) << c.name;
    }
}

// The forms QSettings itself writes for these texts, so that it reads ours back.
TEST(SettingsFileFormat, WritesValuesAsQSettingsDoes) {
    // Each pair is a text and the exact raw form the encoder must give for it.
    const struct {
        std::string text;
        std::string raw;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"山田.太郎@例え.jp", "山田.太郎@例え.jp"},
        {"tok=en;1", "\"tok=en;1\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"a,b", "\"a,b\""},
        {"a\"b", "a\\\"b"},
        {"back\\slash", "back\\\\slash"},
        {"nl\nx", "nl\\nx"},
        {"tab\tx", "tab\\tx"},
        {"cr\rx", "cr\\rx"},
        {"\x01\x7f", "\\x1\x7f"},
        {"@at", "@@at"},
        {"x@y", "x@y"},
        {"#hash", "#hash"},
        {"[br]", "[br]"},
        {"x\0y"s, "@String(x\\0y)"},
        {"ab\0c"s, "@String(ab\\0\\x63)"},
        {"😀", "😀"},
        // QSettings would write the mark as it is and lose it when reading.
        {"\xEF\xBB\xBF"
         "a",
         "\\xfeff\\x61"},
    };
    // Both directions are checked, so each raw form must also decode back to the same text.
    for (const auto& c : cases) {
        // In the byte order mark case the 'a' is written as \x61 because 'a' is a hex digit and
        // would otherwise be read as part of the \xfeff escape. By contrast 0x7f after \x1 stays
        // raw because it is not a hex digit.
        EXPECT_EQ(plat::EncodeIniString(c.text), c.raw) << c.text;
        EXPECT_EQ(plat::DecodeIniString(c.raw), c.text) << c.raw;
    }
}

// Texts that look like markers, comments, section headers, escapes or key syntax must survive a
// full write and read of the file.
TEST(SettingsFileFormat, OddTextsRoundTripThroughTheFile) {
    const std::string texts[] = {
        "山田.太郎@例え.jp",
        "",
        " ",
        " lead",
        "trail\t",
        "a,b;c=d",
        "\"quoted\"",
        "back\\slash\\",
        "@",
        "@@",
        "@String(x)",
        "@Invalid()",
        "@ByteArray(ab)",
        "line\nbreak\r\n",
        "\x01"
        "0f",
        "nul\0"
        "0z"s,
        "😀 and ｶﾀｶﾅ",
        "a\\x41",
        "[common]",
        "; not a comment",
        "=",
        "%41",
        "\xE3\x80\x80"
        "full-width blank\xE3\x80\x80",
        "\xEF\xBB\xBF"
        "byte order mark",
        "\n\xEF\xBB\xBF",
    };
    // One store is used for every text. Each StoreAccount replaces the previous pair, so the reads
    // check only the latest write.
    TempDir dir;
    SettingsStore store(dir / "s.ini");
    for (const auto& text : texts) {
        ASSERT_TRUE(store.StoreAccount(text, "t:" + text));
        EXPECT_EQ(store.MailAddress(), text);
        EXPECT_EQ(store.AccessToken(), "t:" + text);
        // The token is also read by its raw group and key, which shows StoreAccount keeps it under
        // common/axstok.
        EXPECT_EQ(store.Read("common", "axstok", kAbsent), "t:" + text);
    }
}

// Worked examples: '/' becomes the backslash key path separator, and an ASCII character outside
// the kept set becomes % plus two hex digits. é (code point 0xE9) becomes %E9, while 日 (0x65E5)
// needs the %U form with four hex digits.
TEST(SettingsFileFormat, KeysAreEscapedAsQSettingsDoes) {
    const struct {
        std::string key;
        std::string raw;
    } cases[] = {
        {"mailadrs", "mailadrs"},
        {"a.b-c_d", "a.b-c_d"},
        {"key with space", "key%20with%20space"},
        {"a;b=c%", "a%3Bb%3Dc%25"},
        {"sub/key", "sub\\key"},
        {"é", "%E9"},
        {"日本", "%U65E5%U672C"},
        {"@~", "%40%7E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::EscapeIniKey(c.key), c.raw);
        EXPECT_EQ(plat::UnescapeIniKey(c.raw), c.key);
    }
}

// A value that would not stand on a line of its own is written anew rather than as it was.
TEST(SettingsFileFormat, RewritingNeverLetsAValueSwallowTheNextLine) {
    // Each file ends on a first value whose raw line would run into the following line if it were
    // written back unchanged.
    const struct {
        const char* file;
        const char* first;
    } cases[] = {
        {"[common]\nfirst=\"open quote\n", "open quote\n"},
        // An escaped CR at the very end would take the written line's LF with it.
        {"[common]\nfirst=a\\\r\r", "a"},
    };
    for (const auto& c : cases) {
        plat::IniDocument doc = plat::ParseIni(c.file);
        // The odd value must still be parsed as a key before the rewrite, or the test would show
        // nothing.
        ASSERT_NE(doc.Find("common/first"), nullptr) << c.file;
        // Adding a key after it forces a line to follow the awkward value when the document is
        // formatted again.
        doc.Set("common/second", plat::EncodeIniString("2"));
        // A format followed by a fresh parse is what exposes a swallowed line: the second key
        // would go missing or become part of the first value.
        const plat::IniDocument again = plat::ParseIni(plat::FormatIni(doc));
        ASSERT_NE(again.Find("common/second"), nullptr) << c.file;
        EXPECT_EQ(plat::DecodeIniString(*again.Find("common/second")), "2");
        // In the open quote case the unclosed quote keeps the line feed, so the first value is
        // "open quote\n".
        EXPECT_EQ(plat::DecodeIniString(*again.Find("common/first")), c.first);
    }
}
