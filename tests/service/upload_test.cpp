#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "service/ServiceClient.h"
#include "tests/service/service_fixture.h"
#include "tests/service/undeletable.h"
#include "tests/support/ordinary_user.h"

namespace fs = std::filesystem;
using testsupport::makeBytes;
using testsupport::readFile;

namespace {

class UploadTest : public servicetest::ServiceTest {
protected:
    // A transfer to one recipient whose sources are removed once it is accepted.
    void prepareRemovingTransfer(CServiceClient& client) const {
        prepare(client);
        client.m_bDeleteAfterUpload = true;
        client.AddReceiver("Ichiro", "ichiro@example.jp");
    }

    // Uploads while the service holds its answer, runs `meanwhile` once every byte is
    // delivered, then lets the answer go and waits for the upload to end.
    static void uploadWithAnswerHeld(CServiceClient& client, CServiceClient::RunState& run,
                                     const std::function<void()>& meanwhile) {
        standin().setFault("stall", "post");
        std::thread worker([&] { client.Upload(run); });
        const bool delivered = servicetest::WaitUntil([&] { return run.Delivered(); });
        if (delivered) {
            meanwhile();
        }
        standin().setFault("", "post");
        worker.join();
        ASSERT_TRUE(delivered);
    }
};

bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST_F(UploadTest, TransferGoesOutInNameOrderAndArrivesWhole) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.m_nKind = CServiceClient::RK_TRANSFER;
    client.m_strSubject = "件名";
    client.m_strMessage = "本文\r\n二行目";
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    client.AddReceiver("二郎", "jiro@example.jp");
    client.m_strDownloadPw = "dlpass";
    const std::string first = makeBytes(25'000, 3);
    const std::string second = makeBytes(70'001, 4);
    client.AddFile(dir.writeFile("first.bin", first).string());
    client.AddFile(dir.writeFile("second.txt", second).string());

    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);
    EXPECT_EQ(run.percent.load(), 100);
    EXPECT_FALSE(run.posting.load());

    const auto stored = standin().requests("transfer");
    ASSERT_FALSE(stored.empty());
    const auto& request = stored.back();
    EXPECT_EQ(request.names(),
              (std::vector<std::string>{"address[]", "address[]", "axstoken", "downloadpw", "ma",
                                        "message", "receiver[]", "receiver[]", "subject",
                                        "upfiles[]", "upfiles[]"}));
    const auto& parts = request.parts;
    EXPECT_EQ(parts[0].value, "ichiro@example.jp");
    EXPECT_EQ(parts[1].value, "jiro@example.jp");
    EXPECT_EQ(parts[3].value, "dlpass");
    EXPECT_EQ(parts[5].value, "本文\r\n二行目");
    EXPECT_EQ(parts[6].value, "Ichiro");
    EXPECT_EQ(parts[7].value, "二郎");
    EXPECT_EQ(parts[8].value, "件名");
    EXPECT_EQ(readFile(parts[9].storedFile), first);
    EXPECT_EQ(readFile(parts[10].storedFile), second);
    EXPECT_EQ(parts[9].value, "first.bin");  // the name only, never the folders
    EXPECT_EQ(parts[10].value, "second.txt");

    EXPECT_EQ(client.m_strTransferGid, request.id);
    EXPECT_TRUE(AllDigits(client.m_strTransferDate)) << client.m_strTransferDate;
    EXPECT_TRUE(client.m_strStoreGid.empty());
}

TEST_F(UploadTest, MyFolderSendsNoRecipientsAndEmptyTextsStillGoOut) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.AddReceiver("Ichiro", "ichiro@example.jp");  // left from the transfer before
    client.m_strDownloadPw = "dlpass";
    client.m_strTransferGid = "earlier-transfer";
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    const std::string bytes = makeBytes(12'345);
    client.AddFile(dir.writeFile("only.bin", bytes).string());

    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);
    const auto stored = standin().requests("myfolder");
    ASSERT_FALSE(stored.empty());
    const auto& request = stored.back();
    EXPECT_EQ(request.names(),
              (std::vector<std::string>{"axstoken", "ma", "message", "subject", "upfiles[]"}));
    EXPECT_EQ(request.field("subject"), "");
    EXPECT_EQ(request.field("message"), "");
    EXPECT_EQ(readFile(request.parts[4].storedFile), bytes);
    EXPECT_EQ(client.m_strStoreGid, request.id);
    EXPECT_TRUE(AllDigits(client.m_strStoreDate)) << client.m_strStoreDate;
    EXPECT_EQ(client.m_strTransferGid, "earlier-transfer");  // not in this answer: kept
}

TEST_F(UploadTest, EmptyDownloadPasswordSendsNoPart) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    client.AddFile(dir.writeFile("a.txt", "hello").string());
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);
    const auto names = standin().requests("transfer").back().names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "downloadpw"), 0);
}

TEST_F(UploadTest, CancelBeforeTheLastValueByteStoresNothingAndRemovesNothing) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.m_bDeleteAfterUpload = true;
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    const std::string bytes = makeBytes(8'000'000);
    const fs::path file = dir.writeFile("big.bin", bytes);
    client.AddFile(file.string());
    const size_t before = standin().requests("transfer").size();

    std::thread worker([&] { client.Upload(run); });
    ASSERT_TRUE(servicetest::WaitUntil([&] { return run.percent.load() > 0; }));
    EXPECT_TRUE(run.RequestCancel());
    worker.join();

    EXPECT_EQ(run.status.load(), CServiceClient::CS_CANCELLED);
    EXPECT_FALSE(run.Delivered());
    EXPECT_TRUE(client.m_strTransferGid.empty());
    EXPECT_TRUE(client.m_strTransferDate.empty());
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_EQ(standin().requests("transfer").size(), before);
}

// The upload itself never waits: the hold at 100 is its caller's, through the hook it is given,
// which runs once every value byte is out and before the service has the whole body (as a rule
// before the closing delimiter and before the end of the request).
TEST_F(UploadTest, TheHoldAtOneHundredIsTheCallersHook) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    client.AddFile(dir.writeFile("a.bin", makeBytes(30'000, 6)).string());
    const size_t before = standin().requests("transfer").size();
    struct Call {
        int32_t percent;
        bool delivered;
        size_t stored;
    };
    std::vector<Call> calls;

    ASSERT_EQ(client.Upload(run,
                            [&] {
                                calls.push_back({run.percent.load(), run.Delivered(),
                                                 standin().requests("transfer").size()});
                            }),
              CServiceClient::CS_UPLOAD_OK);

    ASSERT_EQ(calls.size(), 2u);
    for (const Call& call : calls) {
        EXPECT_EQ(call.percent, 100);
        EXPECT_TRUE(call.delivered);
    }
    EXPECT_EQ(calls[0].stored, before);  // the closing delimiter was still to go
    EXPECT_EQ(standin().requests("transfer").size(), before + 1);
}

// Once every value byte is out the service may store the upload: a Cancel can no longer take
// it back, and the answer decides, removal included.
TEST_F(UploadTest, CancelAfterTheLastValueByteIsRefusedAndTheAnswerDecides) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepareRemovingTransfer(client);
    const fs::path file = dir.writeFile("small.txt", "small");
    client.AddFile(file.string());
    standin().setFault("stall", "post");

    std::thread worker([&] { client.Upload(run); });
    // Every value byte is out; the service holds its answer until the stall is lifted.
    ASSERT_TRUE(servicetest::WaitUntil([&] { return run.percent.load() == 100; }));
    EXPECT_TRUE(run.Delivered());
    EXPECT_FALSE(run.RequestCancel());
    EXPECT_FALSE(run.CancelRequested());
    standin().setFault("", "post");
    worker.join();

    EXPECT_EQ(run.status.load(), CServiceClient::CS_UPLOAD_OK);
    EXPECT_FALSE(client.m_strTransferGid.empty());
    EXPECT_EQ(client.m_strTransferGid, standin().requests("transfer").back().id);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(UploadTest, RemovalAfterAcceptanceRemovesEveryFileItCanAndNamesTheRest) {
    using Problem = CServiceClient::FileProblem;
    CServiceClient client;
    CServiceClient::RunState run;
    prepareRemovingTransfer(client);
    const fs::path plain = dir.writeFile("plain.bin", makeBytes(300'000));
    const fs::path empty = dir.writeFile("empty.txt", "");
    // Those that cannot go: a running program, a file another sender holds, a file in a folder
    // nothing leaves, and content that has another name besides.
    servicetest::BusyFile busy(dir / "busy");
    const std::string busyBytes = readFile(busy.path());
    const fs::path shared = dir.writeFile("shared.txt", "shared");
    const fs::path locked = dir.writeFile("locked/kept.txt", "kept");
    servicetest::LockedFolder lock(dir / "locked");
    const fs::path linked = dir.writeFile("linked.txt", "linked");
    fs::create_hard_link(linked, dir / "other-name.txt");
    const fs::path last = dir.writeFile("last.txt", "last one");
    for (const fs::path& p : {plain, empty, busy.path(), shared, locked, linked, last}) {
        client.AddFile(p.string());
    }
    // Taken by the other sender once this upload has read it (a sender holding it before
    // would not have stopped this one: both share).
    std::unique_ptr<servicetest::LockHolder> sender;
    uploadWithAnswerHeld(client, run, [&] {
        sender = std::make_unique<servicetest::LockHolder>(shared, false);
        ASSERT_TRUE(sender->held());
    });

    EXPECT_EQ(run.status.load(), CServiceClient::CS_DELETE_FAILED);
    EXPECT_FALSE(client.m_strTransferGid.empty());  // the upload itself was accepted
    EXPECT_FALSE(fs::exists(plain));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_FALSE(fs::exists(last));
    EXPECT_EQ(readFile(busy.path()), busyBytes);
    EXPECT_EQ(readFile(shared), "shared");
    EXPECT_FALSE(fs::exists(linked));
    EXPECT_EQ(readFile(dir / "other-name.txt"), "linked");
    std::vector<std::pair<std::string, Problem>> issues;
    for (const auto& issue : run.fileIssues) {
        issues.emplace_back(issue.path, issue.problem);
    }
    std::vector<std::pair<std::string, Problem>> expected{{busy.path().string(), Problem::InUse},
                                                          {shared.string(), Problem::InUse}};
    if (lock.locked()) {
        expected.emplace_back(locked.string(), Problem::NotPermitted);
        EXPECT_EQ(readFile(locked), "kept");
    }
    expected.emplace_back(linked.string(), Problem::OtherLinks);
    EXPECT_EQ(issues, expected);
}

// Removal takes away only the file that was sent: one changed since is kept as it is now.
TEST_F(UploadTest, FileChangedAfterSendingIsKept) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepareRemovingTransfer(client);
    const fs::path edited = dir.writeFile("edited.txt", "first draft");
    const fs::path other = dir.writeFile("other.txt", "other");
    client.AddFile(edited.string());
    client.AddFile(other.string());
    uploadWithAnswerHeld(client, run,
                         [&] { std::ofstream(edited, std::ios::app) << ", second draft"; });

    EXPECT_EQ(run.status.load(), CServiceClient::CS_DELETE_FAILED);
    ASSERT_EQ(run.fileIssues.size(), 1u);
    EXPECT_EQ(run.fileIssues[0].path, edited.string());
    EXPECT_EQ(run.fileIssues[0].problem, CServiceClient::FileProblem::Changed);
    EXPECT_EQ(readFile(edited), "first draft, second draft");
    EXPECT_FALSE(fs::exists(other));
}

// An edit in place that keeps the size and puts the modification time back still changes the
// change time, which nobody can set back: the file is kept as it is now.
TEST_F(UploadTest, FileEditedInPlaceWithItsTimePutBackIsKept) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepareRemovingTransfer(client);
    const fs::path edited = dir.writeFile("edited.txt", "first draft");
    client.AddFile(edited.string());
    uploadWithAnswerHeld(client, run, [&] {
        struct stat before {};
        ASSERT_EQ(::stat(edited.c_str(), &before), 0);
        std::fstream(edited, std::ios::in | std::ios::out) << "FIRST";
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, edited.c_str(), times, 0), 0);
    });

    EXPECT_EQ(run.status.load(), CServiceClient::CS_DELETE_FAILED);
    ASSERT_EQ(run.fileIssues.size(), 1u);
    EXPECT_EQ(run.fileIssues[0].problem, CServiceClient::FileProblem::Changed);
    EXPECT_EQ(readFile(edited), "FIRST draft");
}

// Removal works on files: a name given twice ("f" and "./f") and two hard links of one file are
// each removed once, every name goes, and nothing is reported kept.
TEST_F(UploadTest, AFileNamedTwiceIsRemovedOnce) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepareRemovingTransfer(client);
    const fs::path twice = dir.writeFile("twice.txt", "twice");
    const fs::path first = dir.writeFile("first.bin", makeBytes(50'000));
    const fs::path second = dir / "second.bin";
    fs::create_hard_link(first, second);
    client.AddFile(twice.string());
    client.AddFile((dir / "." / "twice.txt").string());
    client.AddFile(first.string());
    client.AddFile(second.string());
    uploadWithAnswerHeld(client, run, [] {});

    EXPECT_EQ(run.status.load(), CServiceClient::CS_UPLOAD_OK);
    EXPECT_TRUE(run.fileIssues.empty()) << run.fileIssues.front().path;
    EXPECT_FALSE(fs::exists(twice));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

// The command line's second Ctrl-C: the file in hand is finished, the rest are kept and named.
TEST_F(UploadTest, StoppedRemovalKeepsTheRemainingFiles) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepareRemovingTransfer(client);
    const fs::path a = dir.writeFile("a.txt", "a");
    const fs::path b = dir.writeFile("b.txt", "b");
    client.AddFile(a.string());
    client.AddFile(b.string());
    uploadWithAnswerHeld(client, run, [&] { run.RequestStopRemoving(); });

    EXPECT_EQ(run.status.load(), CServiceClient::CS_DELETE_FAILED);
    ASSERT_EQ(run.fileIssues.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(run.fileIssues[i].path, client.m_arrFiles[i]);
        EXPECT_EQ(run.fileIssues[i].problem, CServiceClient::FileProblem::Stopped);
    }
    EXPECT_EQ(readFile(a), "a");
    EXPECT_EQ(readFile(b), "b");
    EXPECT_TRUE(run.RequestStopRemoving());  // no file is left in hand
    EXPECT_FALSE(client.m_strTransferGid.empty());
}

// A file another program is overwriting is not sent: its bytes may be half wiped.
TEST_F(UploadTest, FileAnotherProgramIsRemovingFailsTheRequest) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    const fs::path fine = dir.writeFile("fine.txt", "fine");
    const fs::path wiped = dir.writeFile("being-wiped.txt", "being wiped");
    client.AddFile(fine.string());
    client.AddFile(wiped.string());
    servicetest::LockHolder remover(wiped, true);
    ASSERT_TRUE(remover.held());
    const size_t before = standin().requests("transfer").size();

    EXPECT_EQ(client.Upload(run), CServiceClient::CS_FILE_ERROR);
    ASSERT_EQ(run.fileIssues.size(), 1u);
    EXPECT_EQ(run.fileIssues[0].path, wiped.string());
    EXPECT_EQ(run.fileIssues[0].problem, CServiceClient::FileProblem::BeingRemoved);
    EXPECT_EQ(standin().requests("transfer").size(), before);
}

// The service reads nothing, so a slice cannot be handed over: a Cancel still ends the upload
// at once instead of after the receive time-out.
TEST_F(UploadTest, CancelWhileTheServiceTakesNoBytesEndsTheUploadPromptly) {
    constexpr auto kStill = std::chrono::milliseconds(500);
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    const fs::path file = dir.writeFile("big.bin", makeBytes(16'000'000));
    client.AddFile(file.string());
    const size_t before = standin().requests("transfer").size();
    standin().setFault("hold", "post");

    std::atomic<bool> done{false};
    std::thread worker([&] {
        client.Upload(run);
        done = true;
    });
    // The buffers on the way are full once the figure has stood still for a while: the worker
    // is then waiting inside a write.
    int32_t seen = -1;
    auto lastChange = std::chrono::steady_clock::now();
    ASSERT_TRUE(servicetest::WaitUntil([&] {
        const int32_t now = run.percent.load();
        if (now != seen) {
            seen = now;
            lastChange = std::chrono::steady_clock::now();
        }
        return now > 0 && std::chrono::steady_clock::now() - lastChange > kStill;
    }));
    EXPECT_LT(seen, 100);
    EXPECT_TRUE(run.RequestCancel());
    EXPECT_TRUE(servicetest::WaitUntil([&] { return done.load(); }, std::chrono::seconds(5)));
    standin().setFault("", "post");
    worker.join();

    EXPECT_EQ(run.status.load(), CServiceClient::CS_CANCELLED);
    EXPECT_EQ(standin().requests("transfer").size(), before);
}

// No empty part ever stands in for a file: a file that cannot be read fails the request, which
// names it; nothing is stored and, removal asked or not, nothing is removed.
TEST_F(UploadTest, FileThatCannotBeSentFailsTheRequestNamingIt) {
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    const fs::path good = dir.writeFile("good.txt", "good");
    for (const fs::path& bad : {dir / "missing.txt", dir / "folder", fifo}) {
        CServiceClient client;
        CServiceClient::RunState run;
        prepareRemovingTransfer(client);
        client.AddFile(good.string());
        client.AddFile(bad.string());
        const size_t before = standin().requests("transfer").size();

        EXPECT_EQ(client.Upload(run), CServiceClient::CS_FILE_ERROR) << bad;
        ASSERT_EQ(run.fileIssues.size(), 1u) << bad;
        EXPECT_EQ(run.fileIssues[0].path, bad.string());
        EXPECT_EQ(run.fileIssues[0].problem, CServiceClient::FileProblem::Unreadable);
        EXPECT_EQ(run.status.load(), CServiceClient::CS_FILE_ERROR);
        EXPECT_FALSE(run.posting.load());
        EXPECT_EQ(readFile(good), "good");
        EXPECT_EQ(standin().requests("transfer").size(), before);
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::exists(fifo));
}

TEST_F(UploadTest, UnreadableSourceFailsTheRequestAndIsKept) {
    if (testsupport::RunsAsRoot()) {
        testsupport::RerunCurrentTestAsOrdinaryUser();
        return;
    }
    const fs::path secret = dir.writeFile("write-only.txt", "not sent");
    fs::permissions(secret, fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_NE(::access(secret.c_str(), R_OK), 0);
    CServiceClient client;
    CServiceClient::RunState run;
    prepareRemovingTransfer(client);
    const fs::path sent = dir.writeFile("sent.txt", "sent");
    client.AddFile(sent.string());
    client.AddFile(secret.string());
    const size_t before = standin().requests("transfer").size();

    EXPECT_EQ(client.Upload(run), CServiceClient::CS_FILE_ERROR);
    ASSERT_EQ(run.fileIssues.size(), 1u);
    EXPECT_EQ(run.fileIssues[0].path, secret.string());
    EXPECT_EQ(run.fileIssues[0].problem, CServiceClient::FileProblem::Unreadable);
    EXPECT_EQ(standin().requests("transfer").size(), before);
    fs::permissions(secret, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(readFile(secret), "not sent");
    EXPECT_EQ(readFile(sent), "sent");
}

TEST_F(UploadTest, RemovalOfEveryFileIsAnAcceptedUpload) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.m_bDeleteAfterUpload = true;
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    const fs::path a = dir.writeFile("a.bin", makeBytes(1'500'000));
    const fs::path b = dir.writeFile("b.bin", "b");
    client.AddFile(a.string());
    client.AddFile(b.string());
    EXPECT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
}

TEST_F(UploadTest, EachFaultGivesItsStatusAndLeavesTheSources) {
    struct Case {
        const char* fault;
        int32_t result;
    } const cases[] = {
        {"500", CServiceClient::CS_SERVER_ERROR},
        {"garbage", CServiceClient::CS_NONE},
        {"autherror", CServiceClient::CS_AUTH_ERROR},
        {"storefail", CServiceClient::CS_STORE_FAILED},
        {"drop", CServiceClient::CS_COMM_ERROR},
    };
    const std::string bytes = makeBytes(40'000);
    const fs::path file = dir.writeFile("kept.bin", bytes);
    for (const Case& c : cases) {
        for (int32_t kind : {CServiceClient::RK_TRANSFER, CServiceClient::RK_MYFOLDER}) {
            standin().setFault(c.fault, kind == CServiceClient::RK_TRANSFER ? "post" : "myfolder");
            CServiceClient client;
            CServiceClient::RunState run;
            prepare(client);
            client.m_nKind = kind;
            client.m_bDeleteAfterUpload = true;
            client.AddReceiver("Ichiro", "ichiro@example.jp");
            client.AddFile(file.string());
            EXPECT_EQ(client.Upload(run), c.result) << c.fault << " kind " << kind;
            EXPECT_EQ(readFile(file), bytes) << c.fault;
            EXPECT_FALSE(run.posting.load());
            standin().setFault("", "any");
        }
    }
}

TEST_F(UploadTest, InvalidTokenIsAnAuthenticationError) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.m_strAccessToken = "forged";
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    client.AddFile(dir.writeFile("a.txt", "abc").string());
    EXPECT_EQ(client.Upload(run), CServiceClient::CS_AUTH_ERROR);
}

}  // namespace
