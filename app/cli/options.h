#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/logic/request_run.h"

namespace cli {

// Exit codes of velkari-upload: those of the shared workflow.
using enum uilogic::ExitCode;

struct Recipient {
    std::string name;
    std::string address;
};

struct LoginOptions {
    std::string mail;  // empty: use the stored address, or ask
    bool passwordFromStdin = false;
};

struct SendOptions {
    std::vector<Recipient> recipients;
    std::string subject;
    std::string message;
    std::optional<std::string> messageFile;
    bool downloadPasswordFromStdin = false;
    bool myFolder = false;
    bool removeAfter = false;
    std::optional<std::string> historyFile;
    std::vector<std::string> files;
};

struct Command {
    enum class Kind { Help, Version, Login, Logout, Send } kind = Kind::Help;
    LoginOptions login;
    SendOptions send;
};

// Parses the arguments after the program name. On a usage error returns nullopt and sets
// `error` to a one-line explanation.
std::optional<Command> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// "NAME <ADDR>" or a bare "ADDR".
Recipient ParseRecipient(const std::string& text);

// The --help text, exit codes included.
std::string HelpText();

// The --version text: the version and the service host this build talks to.
std::string VersionText();

}  // namespace cli
