/*
 * Asks CoCreateGuid for a new GUID and copies its four fields into the layer's Guid, or gives
 * nullopt when the system call fails.
 */
#include <objbase.h>

#include "platform/guid.h"

namespace plat {

std::optional<Guid> NewGuid() {
    GUID g{};
    if (FAILED(::CoCreateGuid(&g))) {
        return std::nullopt;
    }
    Guid out;
    out.data1 = g.Data1;
    out.data2 = g.Data2;
    out.data3 = g.Data3;
    for (size_t i = 0; i < out.data4.size(); ++i) {
        out.data4[i] = g.Data4[i];
    }
    return out;
}

}  // namespace plat
