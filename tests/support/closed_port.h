#pragma once

#include <cstdint>

namespace testsupport {

// A port on 127.0.0.1 that nobody listens on: bound for a moment to learn a free number, then
// released. A connection to it is refused.
uint16_t ClosedPort();

}  // namespace testsupport
