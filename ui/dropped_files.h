#pragma once

#include <string>
#include <vector>

class QDropEvent;
class QMimeData;

namespace ui {

// The local files a drag carries, as full paths in the file system's own bytes (a name that
// is not valid UTF-8 keeps its bytes), in the order of the drag. Anything else it carries (web
// addresses, text) is left out.
std::vector<std::string> DroppedFilePaths(const QMimeData* data);

// Answers a drag entering, moving over or dropped on a window that takes files: accepted as a
// copy when it carries at least one local file and its source offers a copy, whatever keys are
// held; refused otherwise. Returns the local paths (empty when refused). Files are never moved:
// the sources stay where they are.
std::vector<std::string> AnswerFileDrag(QDropEvent* event);

}  // namespace ui
