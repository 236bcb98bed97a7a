// The service's answer text: whatever the network brings must parse without fault, and the
// pieces must come from the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "service/answer.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string_view trimmed = service_answer::Trim(text);
    Require(trimmed.size() <= text.size());
    size_t covered = 0;
    for (const auto item : service_answer::SplitItems(trimmed)) {
        Require(!item.empty());
        Require(item.find(';') == std::string_view::npos);
        covered += item.size();
    }
    Require(covered <= trimmed.size());

    service_answer::ParseAuthAnswer(text);
    const auto upload = service_answer::ParseUploadAnswer(text);
    for (const auto& field :
         {upload.transferDate, upload.transferGid, upload.storeDate, upload.storeGid}) {
        Require(!field || field->size() <= text.size());
    }
    service_answer::ToInt32(text);

    // Fed in two pieces, the collected text is the input without its NUL bytes.
    if (size <= service_answer::kMaxAnswerBytes) {
        service_answer::AnswerText answer;
        const size_t half = size / 2;
        Require(answer.Append(data, half));
        Require(answer.Append(data + half, size - half));
        std::string withoutNul;
        for (const char c : text) {
            if (c != '\0') {
                withoutNul += c;
            }
        }
        Require(answer.Text() == withoutNul);
    }
    return 0;
}
