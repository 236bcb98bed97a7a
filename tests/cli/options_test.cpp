/*
 * Tests ParseCommandLine on the send, login, logout and help commands and on a set of inputs it
 * must refuse with an error text. Also checks that the help text names the send options, and the
 * layout of RenderProgressLine's bar and figures.
 */
#include <gtest/gtest.h>

#include "app/cli/options.h"
#include "app/cli/progress_line.h"

using cli::Command;
using cli::ParseCommandLine;

TEST(CliOptions, SendWithEverything) {
    std::string error;
    // "Name <address>" is split into name and address, both "--to X" and "--to=X" are read, and
    // "--" ends the options, so "--odd-name" is taken as a file.
    auto cmd = ParseCommandLine(
        {"send", "--to", "山田 太郎 <taro@example.jp>", "--to=b@example.jp", "--subject", "件名",
         "--message=本文\n2行目", "--my-folder", "--remove-after", "--history", "h.txt",
         "--download-password-stdin", "a.pdf", "--", "--odd-name"},
        error);
    ASSERT_TRUE(cmd) << error;
    ASSERT_EQ(cmd->kind, Command::Kind::Send);
    const auto& s = cmd->send;
    ASSERT_EQ(s.recipients.size(), 2u);
    EXPECT_EQ(s.recipients[0].name, "山田 太郎");
    EXPECT_EQ(s.recipients[0].address, "taro@example.jp");
    EXPECT_EQ(s.recipients[1].name, "");
    EXPECT_EQ(s.recipients[1].address, "b@example.jp");
    EXPECT_EQ(s.subject, "件名");
    EXPECT_EQ(s.message, "本文\n2行目");
    EXPECT_TRUE(s.myFolder);
    EXPECT_TRUE(s.removeAfter);
    EXPECT_TRUE(s.downloadPasswordFromStdin);
    EXPECT_EQ(s.historyFile.value_or(""), "h.txt");
    EXPECT_EQ(s.files, (std::vector<std::string>{"a.pdf", "--odd-name"}));
}

TEST(CliOptions, UsageErrors) {
    // Each of these must give no command and a non-empty error, among them a missing value, an
    // unknown option, both message sources at once, five recipients and extra arguments.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"send"},
        {"send", "--to"},
        {"send", "--bogus", "a"},
        {"send", "--message", "m", "--message-file", "f", "a"},
        {"send", "--to", "a@x", "--to", "b@x", "--to", "c@x", "--to", "d@x", "--to", "e@x", "f"},
        {"logout", "extra"},
        {"login", "a@x", "b@x"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, error)) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(error.empty());
    }
}

TEST(CliOptions, LoginLogoutHelp) {
    std::string error;
    auto login = ParseCommandLine({"login", "me@example.jp", "--password-stdin"}, error);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->kind, Command::Kind::Login);
    EXPECT_EQ(login->login.mail, "me@example.jp");
    EXPECT_TRUE(login->login.passwordFromStdin);
    EXPECT_EQ(ParseCommandLine({"logout"}, error)->kind, Command::Kind::Logout);
    // "--help" after send yields the Help command rather than an error.
    EXPECT_EQ(ParseCommandLine({"send", "--help"}, error)->kind, Command::Kind::Help);
    const std::string help = cli::HelpText();
    for (const char* word : {"--to", "--subject", "--message-file", "--download-password-stdin",
                             "--my-folder", "--remove-after", "--history", "130"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

TEST(CliProgress, LineShowsPercentBytesSpeedAndTimeLeft) {
    constexpr uint64_t kMiB = 1024 * 1024;
    // At 50 MiB of 100 MiB, 12 of the bar's 24 cells are '#'. The remaining 50 MiB at 5 MiB/s
    // gives 10 s, shown as "0:10".
    const std::string line =
        cli::RenderProgressLine("send", 50, {50 * kMiB, 100 * kMiB, 5.0 * kMiB, false});
    EXPECT_NE(line.find("[############............]"), std::string::npos) << line;
    EXPECT_NE(line.find(" 50%"), std::string::npos);
    // The figures read as the progress window shows them.
    EXPECT_NE(line.find("50.0 / 100.0 MB · 5.0 MB/s · 残り 0:10"), std::string::npos) << line;
    // Before any speed is known there is none to show.
    EXPECT_EQ(cli::RenderProgressLine("send", 0, {0, 100, std::nullopt, false}).find("/s"),
              std::string::npos);
    // Once every byte is out the line says the answer is awaited.
    EXPECT_NE(cli::RenderProgressLine("send", 100, {100, 100, 10.0, true}).find("応答待ち"),
              std::string::npos);
}
