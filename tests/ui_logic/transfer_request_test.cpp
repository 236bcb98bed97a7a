/*
 * Tests how the transfer dialog's input is checked and handed to the service client.
 * IsValidMailAddress asks only for an "@". ValidateTransferRequest returns the string id of the
 * first rule that fails, or 0 when all pass. FillUploadClient copies the request into a
 * CServiceClient and returns the lines the finish summary shows. Each test starts from
 * FourEmptyRows and sets only the fields it is about.
 */
#include <gtest/gtest.h>

#include "res/strings.h"
#include "service/ServiceClient.h"
#include "tests/support/temp_dir.h"
#include "ui/logic/transfer_request.h"

namespace {

using uilogic::TransferRequest;

// The dialog's four recipient rows, all empty, and "store in my folder" unchecked.
TransferRequest FourEmptyRows() {
    TransferRequest r;
    r.recipients.resize(4);
    // Set explicitly, so a case without a stored copy does not depend on the field's default.
    r.storeInMyFolder = false;
    return r;
}

// The empty string passes, so a blank row is not a bad address. A string of spaces has no "@" and
// fails.
TEST(MailAddressTest, AtSignAnywhereIsEnough) {
    for (const char* ok : {"", "@", "a@", "@b", "a@b", "名前@例.jp"}) {
        EXPECT_TRUE(uilogic::IsValidMailAddress(ok)) << ok;
    }
    for (const char* bad : {"ab", " ", "   ", "名前"}) {
        EXPECT_FALSE(uilogic::IsValidMailAddress(bad)) << bad;
    }
}

struct ValidationCase {
    const char* what;
    const char* addr2;
    const char* addr4;
    bool myFolder;
    bool pwBox;
    const char* pw;
    // The string id of the first failure expected, or 0 when the request is accepted.
    unsigned expected;
};

class ValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidationTest, FirstFailureInOrder) {
    const auto& c = GetParam();
    auto r = FourEmptyRows();
    r.recipients[1].address = c.addr2;
    r.recipients[3].address = c.addr4;
    r.storeInMyFolder = c.myFolder;
    r.setDownloadPassword = c.pwBox;
    r.downloadPassword = c.pw;
    EXPECT_EQ(uilogic::ValidateTransferRequest(r), c.expected) << c.what;
}

// The cases pin the order: no recipient first, then a bad address, then an empty download
// password. With storeInMyFolder set, no address is needed at all.
INSTANTIATE_TEST_SUITE_P(
    Order, ValidationTest,
    ::testing::Values(
        ValidationCase{"nothing at all", "", "", false, true, "", IDS_ERR_NO_RECIPIENT},
        ValidationCase{"my folder alone needs no address", "", "", true, false, "", 0},
        ValidationCase{"bad address before empty password", "ab", "", true, true, "",
                       IDS_ERR_BAD_MAIL},
        ValidationCase{"later bad address", "a@b", " ", false, false, "", IDS_ERR_BAD_MAIL},
        ValidationCase{"empty password", "a@b", "", false, true, "", IDS_ERR_NO_PASSWORD},
        ValidationCase{"password given", "a@b", "", false, true, "pw", 0},
        ValidationCase{"unchecked box ignores the edit", "a@b", "", false, false, "", 0}));

TEST(FillClientTest, OnlyAddressThreeGivesOneRecipientAndNamesWithoutAddressAreDropped) {
    testsupport::TempDir dir;
    auto r = FourEmptyRows();
    r.accountMail = "me@example.jp";
    r.accessToken = "tok";
    r.recipients[0].name = "名無し";  // a name without an address
    // Only row 3 has an address, so it becomes the single recipient, and row 1's name is dropped
    // with its empty address.
    r.recipients[2] = {"三番", "three@example.jp"};
    r.subject = "件名";
    r.message = "本文\r\n二行目";
    r.setDownloadPassword = false;
    r.downloadPassword = "typed but unchecked";
    r.removeAfterUpload = true;
    // b.txt holds 4 bytes and a.txt none; the entries below keep this order rather than sorting by
    // name.
    r.files = {dir.writeFile("b.txt", "1234").string(), dir.writeFile("a.txt", "").string()};

    CServiceClient client;
    const auto finish = uilogic::FillUploadClient(r, client);

    EXPECT_EQ(client.m_strMailAddr, "me@example.jp");
    EXPECT_EQ(client.m_strAccessToken, "tok");
    EXPECT_EQ(client.m_arrReceiverNames, std::vector<std::string>{"三番"});
    EXPECT_EQ(client.m_arrReceiverAddrs, std::vector<std::string>{"three@example.jp"});
    EXPECT_EQ(client.m_strSubject, "件名");
    EXPECT_EQ(client.m_strMessage, "本文\r\n二行目");
    // The password typed with the box unchecked is not passed on.
    EXPECT_EQ(client.m_strDownloadPw, "");
    EXPECT_TRUE(client.m_bDeleteAfterUpload);
    EXPECT_EQ(client.m_arrFiles, r.files);

    EXPECT_EQ(finish.recipientEntries, std::vector<std::string>{"three@example.jp"});
    EXPECT_FALSE(finish.myFolderUsed);
    EXPECT_EQ(finish.fileEntries, (std::vector<std::string>{"b.txt (4.0byte)", "a.txt (0.0byte)"}));
    EXPECT_EQ(finish.subject, "件名");
    EXPECT_EQ(finish.message, "本文\r\n二行目");
}

TEST(FillClientTest, MyFolderLineComesFirstAndPasswordIsTakenWhenChecked) {
    auto r = FourEmptyRows();
    r.storeInMyFolder = true;
    // Rows are filled out of order, yet the client receives them in row order; row 4's empty name
    // stays as an empty string, so names and addresses keep the same length.
    r.recipients[3] = {"", "four@example.jp"};
    r.recipients[1] = {"二", "two@example.jp"};
    r.setDownloadPassword = true;
    r.downloadPassword = "dl-pw";

    CServiceClient client;
    const auto finish = uilogic::FillUploadClient(r, client);

    // The my-folder line leads the summary, ahead of the addresses.
    EXPECT_EQ(
        finish.recipientEntries,
        (std::vector<std::string>{"マイフォルダへ保管", "two@example.jp", "four@example.jp"}));
    EXPECT_TRUE(finish.myFolderUsed);
    EXPECT_EQ(client.m_arrReceiverNames, (std::vector<std::string>{"二", ""}));
    EXPECT_EQ(client.m_arrReceiverAddrs,
              (std::vector<std::string>{"two@example.jp", "four@example.jp"}));
    EXPECT_EQ(client.m_strDownloadPw, "dl-pw");
}

}  // namespace
