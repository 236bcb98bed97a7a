// Text encodings: the three ways of getting the UTF-8 form agree, the form is valid UTF-8, and a
// code-page-932 text survives a trip through UTF-16 and back. The text check of the transfer's
// fields lets no line break or other control character into a one-line field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "http/encoder.h"
#include "http/exceptions.h"
#include "platform/codepage.h"
#include "ui/logic/text_limits.h"
#include "ui/logic/transfer_request.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The UTF-8 form by Utf8Copy, checked against Utf8EncodeLen and Utf8Encode; nullopt when the
// text has none (all three refuse it alike).
std::optional<std::string> Utf8Form(const std::string& text, uint32_t codePage) {
    std::optional<std::string> copy;
    std::optional<uint32_t> length;
    try {
        copy = Tavon::CHttpEncoderA::Utf8Copy(text.c_str(), codePage);
    } catch (const Tavon::httpclientexceptionA&) {
    }
    try {
        length = Tavon::CHttpEncoderA::Utf8EncodeLen(text.c_str(), codePage);
    } catch (const Tavon::httpclientexceptionA&) {
    }
    Require(copy.has_value() == length.has_value());
    if (!copy) {
        return std::nullopt;
    }
    Require(copy->size() == *length);
    Require(plat::IsValidUtf8(*copy));
    std::vector<char> buffer(*length + 1, 'x');
    Tavon::CHttpEncoderA::Utf8Encode(buffer.data(), text.c_str(), codePage);
    Require(std::strcmp(buffer.data(), copy->c_str()) == 0);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The encoders take terminated texts: the input up to its first NUL.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text(bytes.c_str());

    // In the system code page (UTF-8 here) and in 65001 the form is the text itself, when valid.
    for (const uint32_t codePage : {plat::kCodePageSystem, plat::kCodePageUtf8}) {
        const auto utf8 = Utf8Form(text, codePage);
        Require(utf8.has_value() == plat::IsValidUtf8(text));
        Require(!utf8 || *utf8 == text);
    }

    // Code page 932: back from UTF-16 and converted again, the UTF-8 form stays the same.
    if (const auto utf8 = Utf8Form(text, plat::kCodePage932)) {
        const auto wide = plat::MultiByteToWide(plat::kCodePageUtf8, *utf8);
        Require(wide.has_value());
        const auto back = plat::WideToMultiByte(plat::kCodePage932, *wide);
        Require(back.has_value());
        const auto again = Utf8Form(*back, plat::kCodePage932);
        Require(again.has_value() && *again == *utf8);
    }

    // A one-line field that is accepted is valid UTF-8 without C0, DEL or C1 controls; the
    // message may keep CR, LF and tab.
    uilogic::TransferRequest request;
    request.subject = bytes;
    if (uilogic::CheckTextFields(request).accepted()) {
        Require(plat::IsValidUtf8(bytes));
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            Require(c >= 0x20 && c != 0x7F);
            Require(!(c == 0xC2 && i + 1 < bytes.size() &&
                      static_cast<unsigned char>(bytes[i + 1]) <= 0x9F));
        }
    }

    // Character steps never run past the text and cover it exactly.
    for (const uint32_t codePage : {plat::kCodePageSystem, plat::kCodePage932}) {
        std::string_view rest(bytes);
        while (!rest.empty()) {
            const size_t step = plat::CharLength(codePage, rest);
            Require(step >= 1 && step <= rest.size());
            rest.remove_prefix(step);
        }
    }
    return 0;
}
