#include "service/request_frame.h"

#include <array>

#include "platform/service_location.h"
#include "service/answer.h"

namespace service_request {

std::unique_ptr<Tavon::CHttpClientT> NewHttpClient(bool useUtf8) {
    auto http = std::make_unique<Tavon::CHttpClientT>();
    http->SetSessionParams(plat::ServiceUserAgent().c_str());
    http->SetUseUtf8(useUtf8);
    return http;
}

std::optional<std::string> ReadAnswerText(Tavon::CHttpResponseT& response) {
    // ReadContent hands out at most 10,239 bytes, leaving room for the terminating NUL.
    std::array<uint8_t, 10240> buffer{};
    service_answer::AnswerText text;
    for (;;) {
        const uint32_t n = response.ReadContent(buffer.data());
        if (n == 0) {
            return text.Text();
        }
        if (!text.Append(buffer.data(), n)) {
            return std::nullopt;
        }
    }
}

}  // namespace service_request
