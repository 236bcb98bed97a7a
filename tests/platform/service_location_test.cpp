/*
 * Checks which values of VELKARI_SERVICE_URL are refused as a service origin. ServiceUrlOverride
 * sets the variable for a single case and puts the earlier value back when it goes out of scope.
 * RefusedServiceUrlOverride is then read under that setting, and ServiceUrlFaultOf is asked for
 * the fault of each refused value. An unset variable and an empty one are both accepted.
 */
#include "platform/service_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets VELKARI_SERVICE_URL for one check and restores it afterwards.
class ServiceUrlOverride {
public:
    // The old value is copied into a string before setenv or unsetenv runs, because the pointer
    // from getenv need not stay valid once the environment changes. A null value means the
    // variable is removed for the check.
    explicit ServiceUrlOverride(const char* value) {
        if (const char* old = std::getenv(kName)) {
            m_old = old;
        }
        if (value) {
            ::setenv(kName, value, 1);
        } else {
            ::unsetenv(kName);
        }
    }
    // Restores the variable from the saved copy, or removes it when it was absent before
    // construction.
    ~ServiceUrlOverride() {
        if (m_old) {
            ::setenv(kName, m_old->c_str(), 1);
        } else {
            ::unsetenv(kName);
        }
    }
    // Copying is deleted so that only one object restores the saved value.
    ServiceUrlOverride(const ServiceUrlOverride&) = delete;
    ServiceUrlOverride& operator=(const ServiceUrlOverride&) = delete;

private:
    static constexpr const char* kName = "VELKARI_SERVICE_URL";
    std::optional<std::string> m_old;
};

}  // namespace

// Each row pairs a value with the expected fault, where nullopt means accepted. By the table, the
// scheme is matched without regard to case, a single trailing slash is accepted, a bracketed IPv6
// host is accepted, and ports 0 and 65536 are refused.
TEST(ServiceLocation, OnlyAnHttpsOriginIsUsable) {
    using F = plat::ServiceUrlFault;
    const struct {
        const char* value;
        std::optional<F> fault;
    } cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},  // the same as unset: the build's host
        {"https://127.0.0.1:8443", std::nullopt},
        {"https://velkari.example/", std::nullopt},
        {"HTTPS://velkari.example", std::nullopt},
        {"https://velkari.example:443/", std::nullopt},
        {"https://[::1]:8443", std::nullopt},
        {"http://127.0.0.1:8443", F::NotHttps},
        {"ftp://velkari.example", F::NotHttps},
        {"velkari.example:443", F::NotHttps},
        {"https:velkari.example", F::NotHttps},
        {" https://velkari.example", F::NotHttps},
        {"https://", F::NoHost},
        {"https:///api", F::NoHost},
        {"https://:8443", F::NoHost},
        {"https://velkari example", F::BadHost},
        {"https://velkari.example\\evil", F::BadHost},
        {"https://[::1", F::BadHost},
        {"https://u:p@127.0.0.1:8443", F::UserInfo},
        {"https://velkari.example:", F::BadPort},
        {"https://velkari.example:0", F::BadPort},
        {"https://velkari.example:65536", F::BadPort},
        {"https://velkari.example:84a3", F::BadPort},
        {"https://127.0.0.1:8443/x/", F::Path},
        {"https://velkari.example//", F::Path},
        {"https://velkari.example/?x=1", F::Query},
        {"https://velkari.example?x=1", F::Query},
        {"https://velkari.example/#frag", F::Fragment},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const ServiceUrlOverride scope(c.value);
        // The presence of a result must match the row, and a refused value must come back
        // unchanged. The fault is checked only for refused values.
        const auto refused = plat::RefusedServiceUrlOverride();
        EXPECT_EQ(refused.has_value(), c.fault.has_value());
        if (refused) {
            EXPECT_EQ(*refused, c.value);
            EXPECT_EQ(plat::ServiceUrlFaultOf(c.value), c.fault);
        }
    }
}
