// The stand-in's service API over real TLS: accounts and tokens, stored uploads, capacity, the
// upload history text, strict refusal of malformed requests and the web pages.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "tests/standin/client.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"

using namespace standintest;
using testsupport::Standin;

namespace {

const std::string kMail = "user@example.jp";
const std::string kPassword = "secret";

// Builds a transfer with two recipients, address[] and receiver[] in matching counts, and a CRLF
// inside the message. The first file's path holds dot segments and percent escapes, and the second
// file is empty with its own content type. Tests below index parts by their position in this list,
// so reordering it breaks them.
httplib::MultipartFormDataItems transferForm(const std::string& token,
                                             const std::string& fileBytes) {
    // The order in which the uploader puts a transfer on the wire.
    return {text("address[]", "bob@example.jp"),
            text("address[]", "carol@example.jp"),
            text("axstoken", token),
            text("downloadpw", "dl-pass"),
            text("ma", kMail),
            text("message", "line one\r\nline two"),
            text("receiver[]", "Bob"),
            text("receiver[]", "Carol"),
            text("subject", "Quarterly report"),
            file("upfiles[]", fileBytes, "/home/u/../u/%22odd%22 name%0A.bin"),
            file("upfiles[]", "", "/home/u/empty.txt", "application/x-empty")};
}

// A myfolder upload with one file. The refusal test removes single fields from it to get malformed
// variants.
httplib::MultipartFormDataItems myFolderForm(const std::string& token, const std::string& bytes) {
    return {text("axstoken", token), text("ma", kMail), text("message", "memo"),
            text("subject", "title"), file("upfiles[]", bytes, "/home/u/data.bin")};
}

}  // namespace

TEST(StandinApi, AuthenticationIssuesTokensAndChecksThem) {
    Standin standin;
    const std::string first = standin.login(kMail, kPassword);
    // Every accepted sign-in must answer with a 32-digit lowercase hex token, the default free
    // capacity and a stored size of 0.
    const std::regex okAnswer(
        "resp:ok;token:[0-9a-f]{32};myfolderfreecapa:1073741824;"
        "myfoldersize:0");
    struct Case {
        const char* what;
        httplib::MultipartFormDataItems form;
        bool ok;
    };
    const Case cases[] = {
        {"password", {text("ma", kMail), text("pw", kPassword)}, true},
        {"wrong password", {text("ma", kMail), text("pw", "Secret")}, false},
        {"unknown account", {text("ma", "nobody@example.jp"), text("pw", kPassword)}, false},
        {"issued token", {text("axstoken", first), text("ma", kMail)}, true},
        {"token of another mail", {text("axstoken", first), text("ma", "x@example.jp")}, false},
        {"made-up token", {text("axstoken", std::string(32, 'a')), text("ma", kMail)}, false},
        {"empty token", {text("axstoken", ""), text("ma", kMail)}, false},
    };
    for (const auto& c : cases) {
        const std::string answer = post(standin, "/api/userauth/", c.form);
        if (c.ok) {
            EXPECT_TRUE(std::regex_match(answer, okAnswer)) << c.what << ": " << answer;
            // Even the sign-in that presents a valid token gets a new one, different from the
            // token it presented.
            EXPECT_NE(answerValue(answer, "token:"), first) << c.what << ": a fresh token";
        } else {
            EXPECT_EQ(answer, "resp:autherror") << c.what;
        }
    }
    // A token stays valid after later sign-ins issued others.
    EXPECT_EQ(post(standin, "/api/userauth/", {text("axstoken", first), text("ma", kMail)})
                  .rfind("resp:ok;", 0),
              0u);
    // One sign-in from login, seven from the cases and one from the check above, so failed
    // attempts are counted too.
    EXPECT_EQ(standin.authCount(), 1 + 7 + 1);
}

TEST(StandinApi, TransferIsStoredInWireOrderWithFilesByteExact) {
    Standin standin;
    const std::string token = standin.login(kMail, kPassword);
    const std::string bytes = testsupport::makeBytes(300'000, 7);
    // The two clock readings bracket the request, so the transferdate the Standin reports must lie
    // between them, in whole seconds.
    const auto before = std::time(nullptr);
    const std::string answer = post(standin, "/api/post/", transferForm(token, bytes));
    const auto after = std::time(nullptr);

    ASSERT_TRUE(
        std::regex_match(answer, std::regex("resp:ok;transferdate:[0-9]+;transfergid:\\w+")))
        << answer;
    const long long date = std::stoll(answerValue(answer, "transferdate:"));
    EXPECT_GE(date, before);
    EXPECT_LE(date, after);

    // Only the successful transfer is recorded. Parts keep wire order, so index 1 is the second
    // address and indexes 9 and 10 are the two files.
    const auto stored = standin.requests("transfer");
    ASSERT_EQ(stored.size(), 1u);
    const auto& request = stored[0];
    EXPECT_EQ(request.id, answerValue(answer, "transfergid:"));
    EXPECT_EQ(request.names(),
              (std::vector<std::string>{"address[]", "address[]", "axstoken", "downloadpw", "ma",
                                        "message", "receiver[]", "receiver[]", "subject",
                                        "upfiles[]", "upfiles[]"}));
    EXPECT_EQ(request.parts[1].value, "carol@example.jp");
    EXPECT_EQ(request.field("message"), "line one\r\nline two");
    EXPECT_EQ(request.field("downloadpw"), "dl-pass");

    const auto& first = request.parts[9];
    ASSERT_TRUE(first.isFile);
    EXPECT_EQ(first.value, "/home/u/../u/%22odd%22 name%0A.bin");  // the path as sent
    EXPECT_EQ(first.contentType, "application/octet-stream");
    // The stored copy must equal the sent bytes exactly.
    EXPECT_EQ(testsupport::readFile(first.storedFile), bytes);
    // Stored under a name of the stand-in's own inside its data folder.
    EXPECT_EQ(first.storedFile.parent_path().parent_path().parent_path(), standin.dataDir());
    const auto& empty = request.parts[10];
    EXPECT_EQ(empty.contentType, "application/x-empty");
    // An empty upload still produces a stored file, of size zero.
    EXPECT_TRUE(std::filesystem::exists(empty.storedFile));
    EXPECT_EQ(std::filesystem::file_size(empty.storedFile), 0u);
    // A transfer must not also be recorded under the myfolder kind.
    EXPECT_TRUE(standin.requests("myfolder").empty());
}

TEST(StandinApi, UploadLogNamesWhatWasSent) {
    Standin standin;
    const std::string token = standin.login(kMail, kPassword);
    const std::string transfer = post(standin, "/api/post/", transferForm(token, "abc"));
    const std::string stored = post(standin, "/api/myfolder/post.php", myFolderForm(token, "xyz"));
    const std::string transferGid = answerValue(transfer, "transfergid:");
    const std::string storeGid = answerValue(stored, "storegid:");
    ASSERT_FALSE(transferGid.empty()) << transfer;
    ASSERT_FALSE(storeGid.empty()) << stored;
    ASSERT_TRUE(std::regex_match(stored, std::regex("resp:ok;storedate:[0-9]+;storegid:\\w+")))
        << stored;

    const std::string history = post(standin, "/api/log/uploader.php",
                                     {text("axstoken", token), text("gid[]", transferGid),
                                      text("gid[]", storeGid), text("ma", kMail)});
    // The history is plain text, not a resp: answer.
    EXPECT_EQ(history.find("resp:"), std::string::npos) << history;
    for (const char* expected :
         {"Bob <bob@example.jp>", "Carol <carol@example.jp>", "Quarterly report",
          "%22odd%22 name%0A.bin (3 bytes)", "data.bin (3 bytes)", "title", "memo"}) {
        EXPECT_NE(history.find(expected), std::string::npos) << expected << " in\n" << history;
    }
    // Entries follow the order of the gid[] fields, so the transfer comes before the stored
    // upload.
    EXPECT_LT(history.find(transferGid), history.find(storeGid));

    const auto logs = standin.requests("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].names(), (std::vector<std::string>{"axstoken", "gid[]", "gid[]", "ma"}));
    // Without a kind, requests() returns all recorded requests in arrival order. The sign-in from
    // login is not among the three.
    const auto all = standin.requests();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].kind, "transfer");
    EXPECT_EQ(all[1].kind, "myfolder");
    EXPECT_EQ(all[2].kind, "log");
}

TEST(StandinApi, MyFolderPastItsCapacityAnswersStorefail) {
    Standin::Options options;
    // With a capacity of 1000, the first 600 bytes fit. Another 401 would make 1001 and are
    // refused, and exactly the 400 left still fit, so reaching the capacity is allowed.
    options.capacity = 1000;
    Standin standin(options);
    const std::string token = standin.login(kMail, kPassword);
    EXPECT_EQ(post(standin, "/api/myfolder/post.php", myFolderForm(token, std::string(600, 'a')))
                  .rfind("resp:ok;", 0),
              0u);
    EXPECT_EQ(post(standin, "/api/myfolder/post.php", myFolderForm(token, std::string(401, 'b'))),
              "resp:storefail");
    // The refused upload is not recorded.
    EXPECT_EQ(standin.requests("myfolder").size(), 1u);
    const std::string auth =
        post(standin, "/api/userauth/", {text("ma", kMail), text("pw", kPassword)});
    // Free capacity after the first upload is 1000 - 600 = 400; the refused upload does not change
    // it.
    EXPECT_EQ(answerValue(auth, "myfolderfreecapa:"), "400");
    EXPECT_EQ(answerValue(auth, "myfoldersize:"), "600");
    EXPECT_EQ(post(standin, "/api/myfolder/post.php", myFolderForm(token, std::string(400, 'c')))
                  .rfind("resp:ok;", 0),
              0u);
}

TEST(StandinApi, RefusesMalformedAndUnauthorisedRequests) {
    Standin standin;
    const std::string token = standin.login(kMail, kPassword);
    // Returns a copy of the form with every part of the given name removed. The form is taken by
    // value, so the cases do not disturb one another.
    auto without = [&](httplib::MultipartFormDataItems form, const std::string& name) {
        std::erase_if(form, [&](const auto& item) { return item.name == name; });
        return form;
    };
    const auto full = transferForm(token, "data");
    auto mismatched = full;
    // Removes the first address[], leaving one address for two receivers.
    mismatched.erase(mismatched.begin());  // one address fewer than receivers
    auto wrongToken = full;
    // Index 2 is axstoken in transferForm. Thirty-two 'f' characters are well formed but are not
    // the issued token, so this case reaches the credential check rather than the shape checks.
    wrongToken[2].content = std::string(32, 'f');
    struct Case {
        const char* path;
        httplib::MultipartFormDataItems form;
        const char* answerStart;
    };
    // Requests with a missing or mismatched field answer HTTP 400. Well-formed requests with a
    // wrong or empty token answer resp:autherror. The log endpoint refuses a request without ma
    // and one with three gid[] fields.
    const Case cases[] = {
        {"/api/post/", without(full, "subject"), "status 400"},
        {"/api/post/", without(full, "ma"), "status 400"},
        {"/api/post/", without(full, "upfiles[]"), "status 400"},
        {"/api/post/", without(without(full, "address[]"), "receiver[]"), "status 400"},
        {"/api/post/", mismatched, "status 400"},
        {"/api/post/", wrongToken, "resp:autherror"},
        {"/api/myfolder/post.php", without(myFolderForm(token, "x"), "message"), "status 400"},
        {"/api/myfolder/post.php", without(myFolderForm(token, "x"), "axstoken"), "status 400"},
        {"/api/myfolder/post.php", myFolderForm("", "x"), "resp:autherror"},
        {"/api/log/uploader.php", {text("axstoken", token)}, "status 400"},
        {"/api/log/uploader.php",
         {text("axstoken", token), text("gid[]", "a"), text("gid[]", "b"), text("gid[]", "c"),
          text("ma", kMail)},
         "status 400"},
        {"/api/log/uploader.php", {text("axstoken", "nope"), text("ma", kMail)}, "resp:autherror"},
        {"/api/userauth/", {text("pw", kPassword)}, "status 400"},
    };
    for (const auto& c : cases) {
        const std::string answer = post(standin, c.path, c.form);
        // Only the start is compared because 400 answers carry a body after the status.
        EXPECT_EQ(answer.rfind(c.answerStart, 0), 0u) << c.path << ": " << answer;
    }
    auto plain =
        clientFor(standin)->Post("/api/post/", "ma=a&pw=b", "application/x-www-form-urlencoded");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 400);
    // None of the refused requests was recorded.
    EXPECT_TRUE(standin.requests().empty());
    // The refusal reason for the first case, the missing subject, is written to the error log.
    EXPECT_NE(standin.errorLog().find("refused POST /api/post/: missing field \"subject\""),
              std::string::npos)
        << standin.errorLog();
    // Nothing half-received is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(standin.dataDir() / "incoming"));
}

TEST(StandinApi, ServesTheWebPages) {
    Standin standin;
    // The root, the id page and the login query are each served as HTML.
    for (const char* path : {"/", "/id/", "/?action_login=true&go=4"}) {
        auto result = clientFor(standin)->Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 200) << path;
        EXPECT_EQ(result->get_header_value("Content-Type").rfind("text/html", 0), 0u) << path;
        EXPECT_NE(result->body.find("<html"), std::string::npos) << path;
    }
    // The login query gives a different page from the plain root.
    EXPECT_NE(clientFor(standin)->Get("/?action_login=true&go=4")->body,
              clientFor(standin)->Get("/")->body);
}
