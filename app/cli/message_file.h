#pragma once

#include <optional>
#include <string>

namespace cli {

// The message of `--message-file`: the bytes of a regular file, read no further than a message
// could need. A longer file yields its first part, cut at a character boundary, which is still
// over the message limit, so that the text check refuses it as too long; nothing more is read.
// nullopt when `path` is no regular file (a FIFO or device is never opened) or cannot be read.
std::optional<std::string> ReadMessageFile(const std::string& path);

}  // namespace cli
