// One whole upload through the real windows against the stand-in service: first-run account
// setup, three files dropped on the main window, a transfer to two recipients plus my folder,
// the upload, the finish dialog with the history saved. Pictures of every window go to
// <build>/screenshots/tour.
#include <gtest/gtest.h>

#include <QDir>
#include <set>

#include "app/tour/tour.h"
#include "res/strings.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"

using testsupport::Standin;
using testsupport::TempDir;

TEST(UploadRoad, FromTheMainWindowToTheFinishDialog) {
    Standin standin;
    standin.exportEnv();
    TempDir config;
    const QString out = QString::fromUtf8(VELKARI_TEST_BUILD_DIR) + "/screenshots/tour";
    QDir(out).removeRecursively();

    tour::TourOptions options;
    options.outDir = out;
    options.mail = "user@example.jp";
    options.password = "secret";
    options.settingsFile = config / "velkariuploader.ini";
    const tour::TourResult result = tour::RunTour(options);
    ASSERT_TRUE(result.ok) << result.failure.toStdString()
                           << " after steps: " << result.steps.join(", ").toStdString();

    // The service holds one transfer and one my-folder upload of the three files, then the log.
    const auto requests = standin.requests();
    std::vector<std::string> kinds;
    for (const auto& r : requests) {
        kinds.push_back(r.kind);
    }
    ASSERT_EQ(kinds, (std::vector<std::string>{"transfer", "myfolder", "log"}));
    for (const auto* upload : {&requests[0], &requests[1]}) {
        std::set<std::string> files;
        for (const auto& part : upload->parts) {
            if (part.isFile) {
                files.insert(part.value);
                EXPECT_FALSE(part.storedFile.empty());
            }
        }
        EXPECT_EQ(files.size(), 3u) << upload->kind;
    }
    EXPECT_EQ(requests[0].field("subject"), "12月分の見積書と現場写真");
    EXPECT_FALSE(result.historyFile.isEmpty());
    EXPECT_GE(result.pictures.size(), 9);
}

// A tour that cannot get past a step ends every window and reports the step.
TEST(UploadRoad, TourReportsTheStepThatFailed) {
    Standin standin;
    standin.exportEnv();
    TempDir config;
    TempDir out;
    tour::TourOptions options;
    options.outDir = QString::fromStdString(out.path().string());
    options.mail = "user@example.jp";
    options.password = "not-the-password";
    options.settingsFile = config / "velkariuploader.ini";
    // Long enough for the refused check to come back on a loaded machine.
    options.stepDeadline = std::chrono::seconds(10);
    const tour::TourResult result = tour::RunTour(options);
    EXPECT_FALSE(result.ok);
    // The service refused the password (400) and the account dialog stayed open.
    const QString expected =
        QStringLiteral("step \"main window\": its window did not appear; ") +
        "messages shown: " + QString::fromStdString(LoadAppString(IDS_FIRST_RUN)) + " | " +
        QString::fromStdString(LoadAppString(IDS_ERR_ACCOUNT_REJECTED));
    EXPECT_EQ(result.failure.toStdString(), expected.toStdString());
    EXPECT_EQ(result.steps.front(), QStringLiteral("account dialog"));
    EXPECT_FALSE(result.steps.contains(QStringLiteral("main window")));
    EXPECT_EQ(standin.authCount(), 1);
}
