#pragma once

#include <string>

#include "service/ServiceClient.h"

namespace uilogic {

// Why a request got no usable answer, in the user's words (one line); "" when `reason` says
// nothing.
std::string FailureDetailText(const CServiceClient::FailureReason& reason);

}  // namespace uilogic
