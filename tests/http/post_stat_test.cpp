/*
 * Checks the progress figures a client reports through QueryPostStat while an upload context runs
 * step by step against the local server. The first test reads them before any step and after the
 * first few steps, and the second drives a whole upload to see when the value bytes and the wire
 * bytes reach their totals. The third checks what a default-constructed, inactive stat object
 * answers. TotalByte counts only parameter values, while the Actual figures also take in the
 * multipart framing, such as the closing delimiter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "http/client.h"
#include "tests/http/http_fixture.h"

using namespace Tavon;
using namespace httptest;

namespace {

class PostStat : public ServerTest {};

TEST_F(PostStat, FirstEntryFiguresBeforeTheFirstStepLiveFiguresAfter) {
    const std::string path = dir.writeFile("f.bin", std::string(3000, 'x')).string();
    auto client = NewClient();
    client->AddParam("upfiles[]", path.c_str(), ParamFile);
    client->AddParam("ma", "m@x.jp");
    client->BeginUploadContext(server->url("/api/post/").c_str(), kServiceFlags);

    // Parts go out in name order, so "ma" comes before "upfiles[]". Before any step the figures
    // already point at it and count it as posted. TotalByte is the sum of the values, 6 + 3000 =
    // 3006, not the size of the body.
    CHttpPostStatT before;
    client->QueryPostStat(before);
    ASSERT_TRUE(before.IsActive());
    EXPECT_EQ(before.PostedCount(), 1u);
    EXPECT_STREQ(before.CurrParamName(), "ma");
    EXPECT_EQ(before.CurrParamFilePath(), nullptr);
    EXPECT_EQ(before.CurrParamTotalByte(), 6u);
    EXPECT_EQ(before.TotalByte(), 3006u);
    EXPECT_EQ(before.TotalCount(), 2u);
    EXPECT_EQ(before.FileCount(), 1u);
    EXPECT_EQ(before.PostedFileCount(), 0u);
    EXPECT_EQ(before.ActualPostedByte(), 0u);

    // The first step carries only the head of the "ma" part, so the wire bytes rise while the
    // part's own posted bytes stay at 0.
    ASSERT_FALSE(client->ProceedContext(1024));
    CHttpPostStatT after;
    client->QueryPostStat(after);
    EXPECT_EQ(after.PostedCount(), 1u);
    EXPECT_STREQ(after.CurrParamName(), "ma");
    EXPECT_EQ(after.CurrParamTotalByte(), 6u);
    EXPECT_EQ(after.CurrParamPostedByte(), 0u);
    EXPECT_GT(after.ActualPostedByte(), 0u);

    // The file part, once started, shows its path and counts as a file.
    ASSERT_FALSE(client->ProceedContext(1024));
    // The second step sends the "ma" value and the third starts the file part, so the current
    // parameter is now the file, announced at 3000 bytes.
    ASSERT_FALSE(client->ProceedContext(1024));
    client->QueryPostStat(after);
    EXPECT_STREQ(after.CurrParamFilePath(), path.c_str());
    EXPECT_TRUE(after.CurrParamIsFile());
    EXPECT_EQ(after.PostedFileCount(), 1u);
    EXPECT_EQ(after.CurrParamTotalByte(), 3000u);
    client->CancelContext();
}

TEST_F(PostStat, PostedByteReachesTotalByteBeforeTheClosingDelimiter) {
    const std::string path = dir.writeFile("f.bin", std::string(25000, 'y')).string();
    auto client = NewClient();
    client->AddParam("subject", "Hello");
    client->AddParam("upfiles[]", path.c_str(), ParamFile);
    client->BeginUploadContext(server->url("/api/post/").c_str(), kServiceFlags);
    CHttpPostStatT stat;
    // Stays -1 until the first query that finds every value byte posted, then counts the steps
    // taken after that query.
    int stepsAfterAllValues = -1;
    std::unique_ptr<CHttpResponseT> response;
    while (!response) {
        client->QueryPostStat(stat);
        if (stepsAfterAllValues >= 0) {
            ++stepsAfterAllValues;
        } else if (stat.PostedByte() == stat.TotalByte()) {
            // All 25,005 value bytes are out but the closing delimiter is not, so the wire figures
            // still lag behind.
            stepsAfterAllValues = 0;
            EXPECT_LT(stat.ActualPostedByte(), stat.ActualTotalByte());
        }
        // The file goes in slices of up to 10240 bytes; the loop ends only on the step that
        // returns the response.
        response = client->ProceedContext(10240);
    }
    // The closing delimiter, then the step that ends the request.
    EXPECT_EQ(stepsAfterAllValues, 1);
    EXPECT_EQ(stat.TotalByte(), 25005u);
    // stat still holds the last query before the final step, taken after the delimiter went out,
    // so the wire figures meet there.
    EXPECT_EQ(stat.ActualPostedByte(), stat.ActualTotalByte());
    client->QueryPostStat(stat);
    // Once the response has been returned, the context is no longer active.
    EXPECT_FALSE(stat.IsActive());
}

TEST_F(PostStat, CheckedAccessorsThrowWhileInactive) {
    CHttpPostStatT stat;
    // A default-constructed stat is inactive; these unchecked accessors answer 0 or null instead
    // of throwing.
    EXPECT_FALSE(stat.IsActive());
    EXPECT_EQ(stat.ActualPostedByte(), 0u);
    EXPECT_EQ(stat.CurrParamName(), nullptr);
    EXPECT_EQ(stat.CurrParamFilePath(), nullptr);
    EXPECT_EQ(stat.CurrParamTotalByte(), 0u);
    const std::vector<std::pair<std::string, std::function<void()>>> checked = {
        {"ActualTotalByte", [&] { stat.ActualTotalByte(); }},
        {"TotalByte", [&] { stat.TotalByte(); }},
        {"PostedByte", [&] { stat.PostedByte(); }},
        {"TotalCount", [&] { stat.TotalCount(); }},
        {"PostedCount", [&] { stat.PostedCount(); }},
        {"FileCount", [&] { stat.FileCount(); }},
        {"PostedFileCount", [&] { stat.PostedFileCount(); }},
        {"CurrParamPostedByte", [&] { stat.CurrParamPostedByte(); }},
        {"CurrParamRemainByte", [&] { stat.CurrParamRemainByte(); }},
        {"CurrParamIsFile", [&] { stat.CurrParamIsFile(); }},
        {"CurrParamIsComplete", [&] { stat.CurrParamIsComplete(); }},
    };
    // ADD_FAILURE, unlike FAIL, lets the loop go on, so each accessor that does not throw is
    // reported by its name.
    for (const auto& [name, call] : checked) {
        try {
            call();
            ADD_FAILURE() << name;
        } catch (const httpclientexceptionA& e) {
            // Error code 0, and the message names the accessor, e.g. "CHttpPostStatT::TotalByte:
            // The post context is not active.".
            EXPECT_EQ(e.ErrorCode(), 0);
            EXPECT_EQ(std::string(e.errmsg()),
                      "CHttpPostStatT::" + name + ": The post context is not active.");
        }
    }
}

}  // namespace
