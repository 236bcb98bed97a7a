// The settings file our reader and writer keep is the one Qt's QSettings reads and writes: each
// side reads back what the other wrote, over the values where the INI form is awkward.
#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;

// One value to exchange with QSettings. The name labels failures through SCOPED_TRACE, and the key
// lives in the common group.
struct Value {
    const char* name;
    std::string key;
    std::string text;
};

// Built once as a function-local static and shared by both directions.
const std::vector<Value>& Values() {
    static const std::vector<Value> values = {
        {"plain", "mailadrs", "user@example.jp"},
        {"non-ASCII", "mailadrs", "山田.太郎@例え.jp"},
        {"emoji", "k1", "😀 ok"},
        {"quotes", "k2", "say \"hi\" \""},
        {"semicolon and equals", "axstok", "tok=en;1"},
        {"backslashes", "k3", "C:\\dir\\\\x\\"},
        {"carriage return and line feed", "k4", "a\rb\nc\r\n"},
        {"tab", "k5", "a\tb"},
        {"blanks around", "k6", "  both ends  "},
        {"at first", "k7", "@at"},
        {"at marker", "k8", "@String(x)"},
        {"double at", "k9", "@@"},
        {"comma", "k10", "a, b"},
        {"empty", "k11", ""},
        {"hash and brackets", "k12", "#[x]"},
    };
    return values;
}

// QSettings addresses a key in a group as a path with '/' between the group and the key.
QString Key(const Value& v) {
    return QString::fromStdString("common/" + v.key);
}

}  // namespace

TEST(QSettingsRoundTrip, QSettingsReadsWhatWeWrite) {
    testsupport::TempDir dir;
    for (const Value& v : Values()) {
        SCOPED_TRACE(v.name);
        const plat::SettingsStore store(dir / (v.key + "-ours.ini"));
        ASSERT_TRUE(store.Write("common", v.key, v.text));
        // QSettings opens the file only after our Write has returned, so it reads what we left on
        // disk.
        QSettings qt(QString::fromStdString(store.file().string()), QSettings::IniFormat);
        ASSERT_EQ(qt.status(), QSettings::NoError);
        EXPECT_EQ(qt.value(Key(v)).toString().toStdString(), v.text);
    }
}

TEST(QSettingsRoundTrip, WeReadWhatQSettingsWrites) {
    testsupport::TempDir dir;
    for (const Value& v : Values()) {
        SCOPED_TRACE(v.name);
        const auto file = dir / (v.key + "-qt.ini");
        {
            QSettings qt(QString::fromStdString(file.string()), QSettings::IniFormat);
            qt.setValue(Key(v), QString::fromStdString(v.text));
            qt.sync();
            ASSERT_EQ(qt.status(), QSettings::NoError);
        }
        EXPECT_EQ(plat::SettingsStore(file).Read("common", v.key, "<absent>"), v.text);
    }
}

// Both sides in one file: what the other side wrote beside our account is kept, and read back.
TEST(QSettingsRoundTrip, EachKeepsWhatTheOtherWroteBesideIt) {
    testsupport::TempDir dir;
    const auto file = dir / "shared.ini";
    {
        QSettings qt(QString::fromStdString(file.string()), QSettings::IniFormat);
        // A text that begins with '@' but is not a marker QSettings reads back as a type, so it
        // must stay text through our rewrite.
        qt.setValue("window/geometry", "@Rect is text here");
        qt.setValue("common/other", "x;y=\"z\"");
        qt.sync();
    }
    const plat::SettingsStore store(file);
    // Our write adds two keys to the common group, which already holds a key of QSettings, and
    // rewrites the file around the window group.
    ASSERT_TRUE(store.StoreAccount("山田@例え.jp", "tok=en;1"));
    QSettings qt(QString::fromStdString(file.string()), QSettings::IniFormat);
    EXPECT_EQ(qt.value("window/geometry").toString(), "@Rect is text here");
    EXPECT_EQ(qt.value("common/other").toString(), "x;y=\"z\"");
    EXPECT_EQ(qt.value("common/mailadrs").toString().toStdString(), "山田@例え.jp");
    EXPECT_EQ(qt.value("common/axstok").toString(), "tok=en;1");
}
