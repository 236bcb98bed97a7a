/*
 * Checks the manual page against the help text that cli::HelpText builds, so that neither can
 * drift from the other. ManualSections reads the page once per test and splits it into its .SH
 * sections, with man's escapes stripped. InBold then asks whether a name stands on a .B, .BI or
 * .BR line of one section. Matches pulls option names, exit statuses and environment names out of
 * the help text with regular expressions, and each one found must appear in bold in the matching
 * manual section.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/options.h"
#include "tests/support/temp_dir.h"

// The manual page of velkari-upload (doc/man) against its --help text.

namespace {

// The manual page's sections by their .SH names, each with its lines, escapes taken out the
// way man shows them ("\-" as "-", font changes and hyphenation marks dropped).
std::map<std::string, std::vector<std::string>> ManualSections() {
    const std::string page = testsupport::readFile(VELKARI_MAN_PAGE_DIR "/velkari-upload.1");
    std::map<std::string, std::vector<std::string>> sections;
    // Starts empty, so every line before the first .SH, the .TH header among them, is gathered
    // under the section named "".
    std::string current;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        // "\-" is turned into "-" before the font escapes \fB, \fI, \fR, \fP and the \% mark are
        // removed.
        line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
        line = std::regex_replace(line, std::regex(R"(\\f[BIRP]|\\%)"), "");
        if (line.starts_with(".SH ")) {
            // Quotes are dropped, so .SH "SEND OPTIONS" is stored under SEND OPTIONS.
            current = std::regex_replace(line.substr(4), std::regex("\""), "");
            continue;
        }
        sections[current].push_back(line);
    }
    return sections;
}

// Whether `word` stands on a bold line (an entry's tag or a name in bold) of `lines`.
bool InBold(const std::vector<std::string>& lines, const std::string& word) {
    // Dashes and dots in the word are escaped through $&, the whole match. The word must open the
    // macro's text or follow whitespace or a quote, and must end at whitespace, '=', a quote, a
    // comma or the line's end. So "--to" is found on ".B --to=ADDR" but not on ".B --to-x".
    const std::regex tag(R"(^\.B[IR]? (.*[\s"])?)" +
                         std::regex_replace(word, std::regex(R"([-.])"), R"(\$&)") +
                         R"(([\s=",]|$))");
    for (const auto& line : lines) {
        if (std::regex_search(line, tag)) {
            return true;
        }
    }
    return false;
}

// Collects capture group 1 of every non-overlapping match of `re`, in order of appearance.
std::vector<std::string> Matches(const std::string& text, const std::regex& re) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

}  // namespace

TEST(CliManual, NamesTheProjectVersion) {
    const auto sections = ManualSections();
    ASSERT_FALSE(sections.at("").empty());
    bool found = false;
    for (const auto& line : sections.at("")) {
        if (line.starts_with(".TH ")) {
            // Each .TH line overwrites the flag, so the last one decides.
            found =
                line.find("\"velkariuploader " VELKARI_EXPECTED_VERSION "\"") != std::string::npos;
        }
    }
    EXPECT_TRUE(found) << "the .TH line must name velkariuploader " VELKARI_EXPECTED_VERSION;
}

TEST(CliManual, DescribesEveryOptionOfHelp) {
    const auto sections = ManualSections();
    // An option counts as described if it is in bold in either COMMANDS or SEND OPTIONS.
    std::vector<std::string> entries = sections.at("COMMANDS");
    entries.insert(entries.end(), sections.at("SEND OPTIONS").begin(),
                   sections.at("SEND OPTIONS").end());
    const std::string help = cli::HelpText();
    const auto options =
        Matches(help, std::regex(R"((?:^|[\s\[(])(--?(?:[a-z][a-z-]*)?)(?=[\s\]=)]|$))"));
    // At least 11 distinct options must be found, so a help text the regex no longer reads cannot
    // pass with nothing checked.
    ASSERT_GE(std::set<std::string>(options.begin(), options.end()).size(), 11u);
    for (const auto& option : options) {
        EXPECT_TRUE(InBold(entries, option)) << option << " has no entry in the manual page";
    }
    for (const char* command : {"login", "logout", "send", "--help", "-h", "help"}) {
        EXPECT_TRUE(InBold(sections.at("COMMANDS"), command)) << command;
    }
}

TEST(CliManual, ListsEveryExitStatusOfHelp) {
    const std::string help = cli::HelpText();
    const auto statuses =
        Matches(help.substr(help.find("Exit status:")), std::regex(R"(\n +(\d+) )"));
    ASSERT_GE(statuses.size(), 11u);
    for (const auto& status : statuses) {
        EXPECT_TRUE(InBold(ManualSections().at("EXIT STATUS"), status)) << status;
    }
}

TEST(CliManual, ListsTheEnvironmentAndTheFiles) {
    const auto sections = ManualSections();
    std::set<std::string> names = {"VELKARI_SERVICE_URL", "VELKARI_CA_FILE", "XDG_CONFIG_HOME",
                                   "HOME"};
    // Needs an underscore, so HOME cannot come from this regex and is listed in the set above.
    for (const auto& name : Matches(cli::HelpText(), std::regex(R"(\b([A-Z]+_[A-Z_]+)\b)"))) {
        names.insert(name);
    }
    for (const auto& name : names) {
        EXPECT_TRUE(InBold(sections.at("ENVIRONMENT"), name)) << name;
    }
    bool settingsFile = false;
    for (const auto& line : sections.at("FILES")) {
        // Needs the whole line to be equal, so the path must stand alone on an .I line.
        settingsFile = settingsFile ||
                       line == ".I $XDG_CONFIG_HOME/Quillmark/velkariuploader/velkariuploader.ini";
    }
    EXPECT_TRUE(settingsFile);
    for (const char* option : {"--message-file", "--history", "--remove-after"}) {
        EXPECT_TRUE(InBold(sections.at("FILES"), option)) << option;
    }
}
