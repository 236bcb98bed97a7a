#pragma once

#include <cstddef>

namespace uilogic {

// Input limits of the transfer dialog's fields, in bytes of code page 932 (the dialog counts
// them with ui::SetTextLimit; a double-byte character counts two).
inline constexpr size_t kRecipientNameBytes = 20;
inline constexpr size_t kRecipientAddressBytes = 128;
inline constexpr size_t kSubjectBytes = 255;
inline constexpr size_t kMessageBytes = 1024;

}  // namespace uilogic
