#include "platform/service_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets VELKARI_SERVICE_URL for one check and restores it afterwards.
class ServiceUrlOverride {
public:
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
    ~ServiceUrlOverride() {
        if (m_old) {
            ::setenv(kName, m_old->c_str(), 1);
        } else {
            ::unsetenv(kName);
        }
    }
    ServiceUrlOverride(const ServiceUrlOverride&) = delete;
    ServiceUrlOverride& operator=(const ServiceUrlOverride&) = delete;

private:
    static constexpr const char* kName = "VELKARI_SERVICE_URL";
    std::optional<std::string> m_old;
};

}  // namespace

TEST(ServiceLocation, OnlyAnHttpsOverrideWithAHostIsUsable) {
    const struct {
        const char* value;
        bool refused;
    } cases[] = {
        {nullptr, false},
        {"", false},  // the same as unset: the build's host
        {"https://127.0.0.1:8443", false},
        {"https://velkari.example/", false},
        {"HTTPS://velkari.example", false},
        {"http://127.0.0.1:8443", true},
        {"ftp://velkari.example", true},
        {"velkari.example:443", true},
        {"https://", true},
        {"https:///api", true},
        {"https:velkari.example", true},
        {" https://velkari.example", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const ServiceUrlOverride scope(c.value);
        const auto refused = plat::RefusedServiceUrlOverride();
        EXPECT_EQ(refused.has_value(), c.refused);
        if (refused) {
            EXPECT_EQ(*refused, c.value);
        }
    }
}
