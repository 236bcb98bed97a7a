#include "app/cli/message_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/file.h"
#include "ui/logic/text_limits.h"

namespace cli {

namespace {

// A character takes at most four bytes in UTF-8 and counts at least one byte against the
// limit: text of more bytes than this is over it, whatever it holds.
constexpr size_t kReadCap = 4 * uilogic::kMessageBytes + 1;

// Drops a character cut off at the end of `text` by the cap.
void CutAtCharacter(std::string& text) {
    size_t lead = text.size();
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) != 0x80) {
            lead = text.size() - back;
            const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (back < length) {
                text.resize(lead);
            }
            return;
        }
    }
}

}  // namespace

std::optional<std::string> ReadMessageFile(const std::string& path) {
    const auto file = plat::FilePath(path);
    std::error_code error;
    // Checked before opening: opening a FIFO would wait for a writer.
    if (!std::filesystem::is_regular_file(std::filesystem::status(file, error))) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(kReadCap, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() == kReadCap) {
        CutAtCharacter(text);
    }
    return text;
}

}  // namespace cli
