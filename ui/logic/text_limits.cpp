#include "ui/logic/text_limits.h"

#include <cstdint>
#include <vector>

#include "platform/codepage.h"
#include "res/strings.h"
#include "ui/logic/transfer_request.h"

namespace uilogic {

namespace {

// The code point of the well-formed UTF-8 sequence at the start of `text`, and its length.
char32_t DecodeValid(std::string_view text, size_t& length) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return c;
}

std::string FieldName(AppStringId id, size_t row = 0) {
    return FillIn(LoadAppString(id), "%u", std::to_string(row));
}

// What a field may hold besides printable text.
enum class Controls {
    None,        // a one-line field: no line break, tab or other control character
    LineBreaks,  // the message: CR, LF and tab
    Any,         // the download password: checked for UTF-8 only
};

// Whether `utf8` (valid UTF-8) holds a control character that `allowed` does not let in: C0,
// DEL and C1.
bool HasRefusedControl(std::string_view utf8, Controls allowed) {
    if (allowed == Controls::Any) {
        return false;
    }
    while (!utf8.empty()) {
        size_t length = 0;
        const char32_t c = DecodeValid(utf8, length);
        utf8.remove_prefix(length);
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool kept =
            allowed == Controls::LineBreaks && (c == U'\r' || c == U'\n' || c == U'\t');
        if (control && !kept) {
            return true;
        }
    }
    return false;
}

// The verdict on one field: 391 when it is not UTF-8, 396 when it holds a control character it
// may not, 390 when it is over `limit`.
TextFieldVerdict CheckField(const std::string& text, size_t limit, Controls allowed,
                            const std::string& field) {
    TextFieldVerdict verdict;
    const auto length = Cp932Length(text);
    if (!length) {
        verdict.messageId = IDS_ERR_TEXT_NOT_UTF8;
    } else if (HasRefusedControl(text, allowed)) {
        verdict.messageId = IDS_ERR_TEXT_CONTROL;
    } else if (*length > limit) {
        verdict.messageId = IDS_ERR_TEXT_TOO_LONG;
    } else {
        return verdict;
    }
    verdict.text = FillIn(FormatAppString(static_cast<uint16_t>(verdict.messageId), field), "%u",
                          std::to_string(limit));
    return verdict;
}

}  // namespace

int Cp932CharBytes(char32_t c) {
    return (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
}

std::optional<size_t> Cp932Length(std::string_view utf8) {
    if (!plat::IsValidUtf8(utf8)) {
        return std::nullopt;
    }
    size_t bytes = 0;
    while (!utf8.empty()) {
        size_t length = 0;
        const char32_t c = DecodeValid(utf8, length);
        if (c == U'\r' && utf8.size() > 1 && utf8[1] == '\n') {
            ++length;  // CR LF is one break
        }
        bytes += (c == U'\r' || c == U'\n') ? 2 : Cp932CharBytes(c);
        utf8.remove_prefix(length);
    }
    return bytes;
}

TextFieldVerdict CheckTextFields(const TransferRequest& request) {
    struct Field {
        const std::string& text;
        size_t limit;
        Controls allowed;
        std::string name;
    };
    std::vector<Field> fields;
    size_t row = 0;
    for (const auto& r : request.recipients) {
        ++row;
        fields.push_back({r.name, kRecipientNameBytes, Controls::None,
                          FieldName(IDS_FIELD_RECIPIENT_NAME, row)});
        fields.push_back({r.address, kRecipientAddressBytes, Controls::None,
                          FieldName(IDS_FIELD_RECIPIENT_ADDRESS, row)});
    }
    fields.push_back(
        {request.subject, kSubjectBytes, Controls::None, FieldName(IDS_FIELD_SUBJECT)});
    fields.push_back(
        {request.message, kMessageBytes, Controls::LineBreaks, FieldName(IDS_FIELD_MESSAGE)});
    if (request.setDownloadPassword) {
        fields.push_back({request.downloadPassword, SIZE_MAX, Controls::Any,
                          FieldName(IDS_FIELD_DOWNLOAD_PASSWORD)});
    }
    for (const auto& f : fields) {
        if (auto verdict = CheckField(f.text, f.limit, f.allowed, f.name); !verdict.accepted()) {
            return verdict;
        }
    }
    return {};
}

}  // namespace uilogic
