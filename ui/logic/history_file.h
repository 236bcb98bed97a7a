#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace uilogic {

// How line ends are written into a text file.
enum class LineEnds {
    Unchanged,  // the bytes as they are (Linux, macOS)
    CrLf,       // every LF as CR LF, a CR LF already present kept as it is (Windows)
};

// The convention of the platform this program is built for.
inline constexpr LineEnds kPlatformLineEnds =
    plat::kTextLinesEndWithCrLf ? LineEnds::CrLf : LineEnds::Unchanged;

// `text` in the convention `ends`.
std::string ApplyLineEnds(std::string_view text, LineEnds ends);

// The file the history goes to for a path chosen in the save dialog: ".txt" is appended when
// the chosen file name (the part after the last folder separator) has no "."; a dot in a folder
// name does not count.
std::string HistoryFilePath(const std::string& chosenPath);

// True when saving to `chosenPath` would replace a file the user did not pick: ".txt" is added to
// the chosen name and a file of the resulting name exists. A chosen name that exists is the
// user's own choice and is replaced without a question.
bool ReplacesUnchosenFile(const std::string& chosenPath);

// Creates or truncates `path` and writes exactly `text` in the convention `ends`: no byte-order
// mark, no header, no added line end, no character-set conversion. False when the file cannot
// be opened or not everything could be written.
bool WriteHistoryFile(const std::string& path, std::string_view text,
                      LineEnds ends = kPlatformLineEnds);

// The finish window's save: the path rule, then the write. Returns 0, or 314 when the file
// could not be written.
unsigned SaveHistory(const std::string& chosenPath, std::string_view text,
                     LineEnds ends = kPlatformLineEnds);

}  // namespace uilogic
