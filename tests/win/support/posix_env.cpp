/*
 * Supplies the POSIX setenv and unsetenv that shared test sources call, built on the C runtime's
 * _putenv_s; setenv keeps an existing value when overwrite is zero, returns 0 or -1, and re-reads
 * the time zone after TZ changes.
 */
#include "tests/win/support/posix_env.h"

#include <cstdlib>
#include <ctime>
#include <string_view>

extern "C" int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) {
        return 0;
    }
    const int result = ::_putenv_s(name, value);
    if (std::string_view(name) == "TZ") {
        ::_tzset();  // the C runtime reads TZ once unless told again
    }
    return result == 0 ? 0 : -1;
}

extern "C" int unsetenv(const char* name) {
    return ::_putenv_s(name, "") == 0 ? 0 : -1;
}
