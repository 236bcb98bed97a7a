/*
 * Turns the argument list into an Options value in one left-to-right pass, reporting the first
 * problem through `error` and returning nullopt. Flags that take a value read the next argument,
 * numbers must parse completely, and fault names are checked with Faults' validators. The
 * cross-option check and the demo account come after the loop.
 */
#include "standin/options.h"

#include <charconv>
#include <string_view>

#include "standin/faults.h"

namespace standin {

namespace {

// Accepts only text that from_chars consumes entirely: "80" gives 80, while "80x", "" and " 80"
// fail, as do values outside T's range.
template <typename T>
bool parseNumber(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

}  // namespace

const char* usageText() {
    return "usage: velkari-standin [--port N] [--data DIR] [--cert PEM --key PEM]\n"
           "                       [--account MAIL:PASSWORD]... [--capacity BYTES]\n"
           "                       [--fault NAME[@ENDPOINT]]... [--read-timeout SECONDS] "
           "[--demo]\n"
           "  faults: 500, garbage, autherror, storefail, stall, hold, drop,\n"
           "          notoken, emptytoken, badtoken (an accepted sign-in's token left out,\n"
           "          empty, or not UTF-8)\n"
           "  endpoints: auth, post, myfolder, log, any (default)\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the following argument by advancing the loop index, so a value is never read again
        // as a flag. A flag given as the last argument gets an error instead.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--port" || arg == "--data" || arg == "--cert" || arg == "--key" ||
                   arg == "--account" || arg == "--capacity" || arg == "--fault" ||
                   arg == "--read-timeout") {
            auto v = value();
            if (!v) {
                return std::nullopt;
            }
            if (arg == "--port") {
                if (!parseNumber(*v, options.port)) {
                    error = "bad port: " + *v;
                    return std::nullopt;
                }
            } else if (arg == "--data") {
                options.dataDir = *v;
            } else if (arg == "--cert") {
                options.certFile = *v;
            } else if (arg == "--key") {
                options.keyFile = *v;
            } else if (arg == "--account") {
                auto colon = v->find(':');
                // The text is split at the first colon, so a password may contain colons while the
                // mail may not. For example, "a@b:x:y" gives mail "a@b" and password "x:y", and an
                // empty password is allowed.
                if (colon == std::string::npos || colon == 0) {
                    error = "bad account (MAIL:PASSWORD): " + *v;
                    return std::nullopt;
                }
                options.accounts.emplace_back(v->substr(0, colon), v->substr(colon + 1));
            } else if (arg == "--capacity") {
                if (!parseNumber(*v, options.capacity)) {
                    error = "bad capacity: " + *v;
                    return std::nullopt;
                }
            } else if (arg == "--read-timeout") {
                if (!parseNumber(*v, options.readTimeoutSeconds) ||
                    options.readTimeoutSeconds <= 0) {
                    error = "bad read time-out: " + *v;
                    return std::nullopt;
                }
            } else {
                // Without '@', substr with npos takes the whole text as the fault and the endpoint
                // becomes "any". "stall@post" gives fault "stall" on "post". An empty fault such
                // as "@log" passes validation and later clears that endpoint's switch.
                auto at = v->find('@');
                std::string fault = v->substr(0, at);
                std::string endpoint = at == std::string::npos ? "any" : v->substr(at + 1);
                if (!Faults::validFault(fault) || !Faults::validEndpoint(endpoint)) {
                    error = "bad fault: " + *v;
                    return std::nullopt;
                }
                options.faults.emplace_back(fault, endpoint);
            }
        } else {
            error = "unknown argument: " + std::string(arg);
            return std::nullopt;
        }
    }
    if (options.certFile.empty() != options.keyFile.empty()) {
        error = "--cert and --key go together";
        return std::nullopt;
    }
    // The demo account is added after all --account entries, so it comes last in the list.
    if (options.demo) {
        options.accounts.emplace_back(kDemoMail, kDemoPassword);
    }
    return options;
}

}  // namespace standin
