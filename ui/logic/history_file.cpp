/*
 * Writes the finish window's history text to a file. SaveHistory maps the chosen path through
 * HistoryFilePath and hands it to WriteHistoryFile, which converts line ends with ApplyLineEnds
 * before writing. ReplacesUnchosenFile lets the caller ask before the added ".txt" overwrites an
 * existing file.
 */
#include "ui/logic/history_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/file.h"
#include "res/strings.h"

namespace uilogic {

std::string ApplyLineEnds(std::string_view text, LineEnds ends) {
    if (ends == LineEnds::Unchanged) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // An LF gets a CR only when it is not already preceded by one, so "a\nb\r\n" becomes
        // "a\r\nb\r\n" and existing pairs are not doubled.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

std::string HistoryFilePath(const std::string& chosenPath) {
    if (plat::FileBaseName(chosenPath).find('.') == std::string_view::npos) {
        return chosenPath + ".txt";
    }
    return chosenPath;
}

bool ReplacesUnchosenFile(const std::string& chosenPath) {
    const std::string path = HistoryFilePath(chosenPath);
    if (path == chosenPath) {
        return false;
    }
    std::error_code ec;
    // symlink_status also counts a link whose target is missing as an existing name. On an error
    // the status is unknown, which exists reports as false.
    return std::filesystem::exists(std::filesystem::symlink_status(plat::FilePath(path), ec));
}

bool WriteHistoryFile(const std::string& path, std::string_view text, LineEnds ends) {
    std::ofstream out(plat::FilePath(path), std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    const std::string bytes = ApplyLineEnds(text, ends);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

unsigned SaveHistory(const std::string& chosenPath, std::string_view text, LineEnds ends) {
    return WriteHistoryFile(HistoryFilePath(chosenPath), text, ends) ? 0 : IDS_ERR_HISTORY_WRITE;
}

}  // namespace uilogic
