#pragma once

#include <functional>

#include "platform/settings.h"

namespace uilogic {

// Start-up's walk into account setup, the same for every front end. Only the mail address
// decides: when none is stored the user is asked (`ask` with OK/Cancel and message 505) and, on
// OK, the account window runs (`runAccountWindow`, returning IDOK when an account was stored).
// A stored address with an empty token starts normally and is refused at the first upload
// (300). Returns false when the user declined either: the program then ends at once, status 0.
bool WalkIntoAccountSetup(const plat::SettingsStore& settings,
                          const std::function<int(int type, unsigned id)>& ask,
                          const std::function<int()>& runAccountWindow);

}  // namespace uilogic
