/*
 * Parses velkari-upload's command line into a Command and supplies the help and version texts.
 * ParseCommandLine takes the first argument as the verb. A --help or -h anywhere wins over
 * everything else; after that, each verb checks its own arguments, and send goes through ParseSend
 * and ApplySendValue. Parsing stops at the first problem, which is returned as nullopt with a
 * one-line reason in `error`.
 */
#include "app/cli/options.h"

#include <string_view>

#include "platform/service_location.h"

namespace cli {

namespace {

// Strips spaces and tabs from both ends only; an all-blank input gives an empty string. For
// example, "  a b\t" gives "a b".
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// The options of send that take a value, as "--opt VALUE" or "--opt=VALUE".
bool TakesValue(const std::string& name) {
    // Matches exact names only; a "--name=value" argument is split at its first '=' before this
    // check.
    for (const char* opt : {"--to", "--subject", "--message", "--message-file", "--history"}) {
        if (name == opt) {
            return true;
        }
    }
    return false;
}

// Applies the value of one value-taking option of send; returns "" or what is wrong.
std::string ApplySendValue(const std::string& name, const std::string& value, SendOptions& o,
                           bool& messageGiven) {
    if (name == "--to") {
        // The limit is checked before adding, so four recipients are kept and the fifth --to is
        // refused.
        if (o.recipients.size() == 4) {
            return "at most four recipients (--to) can be given";
        }
        o.recipients.push_back(ParseRecipient(value));
    } else if (name == "--subject") {
        o.subject = value;
    } else if (name == "--message" || name == "--message-file") {
        // Giving either option twice, or both of them, is refused.
        if (messageGiven) {
            return "give --message or --message-file once";
        }
        messageGiven = true;
        if (name == "--message") {
            o.message = value;
        } else {
            o.messageFile = value;
        }
    } else {  // --history
        // Reached only for --history, since TakesValue admits just these five names.
        o.historyFile = value;
    }
    return {};
}

std::optional<Command> ParseSend(const std::vector<std::string>& args, std::string& error) {
    Command cmd;
    cmd.kind = Command::Kind::Send;
    SendOptions& o = cmd.send;
    bool messageGiven = false;
    bool onlyFiles = false;
    // Starts at 1 because args[0] is the verb "send".
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--", every argument is a file. Otherwise an empty argument, a word that does not
        // start with '-', and a lone "-" are also taken as files.
        if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
            o.files.push_back(a);
        } else if (a == "--") {
            onlyFiles = true;
        } else if (a == "--download-password-stdin") {
            o.downloadPasswordFromStdin = true;
        } else if (a == "--my-folder") {
            o.myFolder = true;
        } else if (a == "--remove-after") {
            o.removeAfter = true;
        } else {
            // Splits at the first '=', so "--subject=a=b" gives the name "--subject" and the value
            // "a=b". Without an '=', the name is the whole argument.
            const auto eq = a.find('=');
            const std::string name = a.substr(0, eq);
            if (!TakesValue(name)) {
                error = "unknown option " + name;
                return std::nullopt;
            }
            std::string value;
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value even when it starts with '-'. For
                // example, "--subject --my-folder" makes the subject "--my-folder".
                value = args[++i];
            } else {
                error = name + " needs a value";
                return std::nullopt;
            }
            error = ApplySendValue(name, value, o, messageGiven);
            if (!error.empty()) {
                return std::nullopt;
            }
        }
    }
    // Only the presence of files is checked here; their count and readability are checked when
    // sending.
    if (o.files.empty()) {
        error = "send needs at least one FILE";
        return std::nullopt;
    }
    return cmd;
}

}  // namespace

Recipient ParseRecipient(const std::string& text) {
    // When the trimmed text ends with '>' and holds a '<', the name is the trimmed part before the
    // last '<'. The address is the trimmed part between that '<' and the final '>'. For example,
    // "N <a@b>" gives name "N" and address "a@b", and "<a@b>" gives an empty name. Any other text
    // becomes the address, trimmed, with an empty name.
    const auto open = text.rfind('<');
    if (open != std::string::npos && !text.empty() && Trim(text).back() == '>') {
        const std::string inner = Trim(text);
        const auto lt = inner.rfind('<');
        return {Trim(std::string_view(inner).substr(0, lt)),
                Trim(std::string_view(inner).substr(lt + 1, inner.size() - lt - 2))};
    }
    return {"", Trim(text)};
}

std::optional<Command> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Command cmd;
    if (args.empty()) {
        error = "no command given";
        return std::nullopt;
    }
    const std::string& verb = args[0];
    // The word help works only as the verb. --help and -h are caught in any position by the loop
    // below, before any error check, and the returned Command keeps its default kind Help.
    if (verb == "--help" || verb == "-h" || verb == "help") {
        return cmd;
    }
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            return cmd;
        }
    }
    if (verb == "--version") {
        // --version and logout must stand alone.
        if (args.size() != 1) {
            error = "--version takes no arguments";
            return std::nullopt;
        }
        cmd.kind = Command::Kind::Version;
        return cmd;
    }
    if (verb == "logout") {
        if (args.size() != 1) {
            error = "logout takes no arguments";
            return std::nullopt;
        }
        cmd.kind = Command::Kind::Logout;
        return cmd;
    }
    if (verb == "login") {
        cmd.kind = Command::Kind::Login;
        // Options and the mail may come in any order; the first non-option word is the mail and a
        // second one is an error. An empty argument sets an empty mail, so it never counts as the
        // second MAIL.
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--password-stdin") {
                cmd.login.passwordFromStdin = true;
            } else if (!args[i].empty() && args[i][0] == '-') {
                error = "unknown option " + args[i];
                return std::nullopt;
            } else if (cmd.login.mail.empty()) {
                cmd.login.mail = args[i];
            } else {
                error = "login takes one MAIL";
                return std::nullopt;
            }
        }
        return cmd;
    }
    if (verb == "send") {
        return ParseSend(args, error);
    }
    error = "unknown command " + verb;
    return std::nullopt;
}

std::string HelpText() {
    // The service environment help from the platform layer is placed between the option and text
    // rules and the exit codes.
    return R"(Usage:
  velkari-upload login [MAIL] [--password-stdin]
  velkari-upload logout
  velkari-upload send [OPTIONS] FILE...
  velkari-upload --version

Sends files to Velkari with the account the uploader window uses.

login      Asks for the password (without echo, or reads one line from standard input with
           --password-stdin), checks the account with the service and stores the mail address
           and the access token. MAIL defaults to the stored address.
logout     Clears the stored mail address and access token.
send       Uploads up to 10 files as a transfer to the recipients, into your my folder, or
           both; then prints the completion dates. The files may reach 524,288,000 bytes
           (500 MiB) in all, that total included, as in the transfer window (the main
           window takes files only below it).
--version  Prints the version and the service host this build sends to.

send options:
  --to "NAME <ADDR>"           a recipient (up to four; NAME may be left out)
  --subject S                  the subject (also the title in your my folder)
  --message M                  the message (also the memo in your my folder)
  --message-file F             read the message from F, a regular file (a pipe or device is
                               refused; no more is read than a message can hold)
  --download-password-stdin    read a download password from the first line of standard input
  --my-folder                  also store the files in your my folder
  --remove-after               overwrite and delete the files once the service accepted them
  --history FILE               save the upload history text to FILE (".txt" is added when the
                               file name has no dot; a file that only the added ".txt" names
                               is never replaced: the command stops before sending)
  --                           everything after this is a FILE

Texts are UTF-8 and are held to the transfer window's limits, counted in bytes of code
page 932 (a full-width character and a line break count two): NAME 20, ADDR 128, the
subject 255 and the message 1024. NAME, ADDR and the subject take no line break, tab or
other control character; the message keeps its line breaks and tabs. The download password
must be UTF-8 too. At most 10 files, counted before any file is opened.

Progress is shown on standard error when it is a terminal. Ctrl-C cancels the running request
(nothing is removed).

)" + plat::ServiceEnvironmentHelp() +
           R"(
Exit status:
  0    sent
  1    sent, but the history file could not be written
  2    bad command line, or VELKARI_SERVICE_URL is not an https://host[:port] address
  3    input refused before anything was sent (recipients, addresses, texts, files, sizes,
       password, message file, history file name)
  4    no account configured, or the service rejected the account
  5    your my folder cannot take the files
  6    the service could not be reached or answered an error
  7    sent, but a source file could not be removed
  8    sent, but the history could not be fetched (the date lines are printed; no
       history file is written)
  9    login or logout could not write the settings file (the message names it)
  10   every byte of the files reached the service, but its answer did not arrive: whether
       they were stored is unknown (check your my folder or the recipients' mail before
       sending again); nothing was removed
  11   partly sent: the files went to the recipients (the transfer's date line is printed),
       but storing them in your my folder failed or was cancelled; nothing was removed
  130  cancelled with Ctrl-C
)";
}

std::string VersionText() {
    // VELKARI_VERSION and VELKARI_SERVICE_HOST_BUILT must expand to string literals, since they
    // are joined with the surrounding literals at compile time.
    return "velkari-upload " VELKARI_VERSION "\nservice host: " VELKARI_SERVICE_HOST_BUILT "\n";
}

}  // namespace cli
