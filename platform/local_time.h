#pragma once

#include <ctime>

namespace plat {

// The local time (the time zone the C runtime has) of `time`; false when it cannot be told.
bool ToLocalTime(std::time_t time, std::tm& local);

}  // namespace plat
