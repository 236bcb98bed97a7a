/*
 * Decides at start-up whether the program goes on: at once when a mail address is stored,
 * otherwise only after the user accepts the first-run question and the account window stores an
 * account.
 */
#include "ui/logic/first_run.h"

#include "res/message_types.h"
#include "res/strings.h"

namespace uilogic {

bool WalkIntoAccountSetup(const plat::SettingsStore& settings,
                          const std::function<int(int type, unsigned id)>& ask,
                          const std::function<int()>& runAccountWindow) {
    if (!settings.MailAddress().empty()) {
        return true;
    }
    if (ask(MB_OKCANCEL_INFORMATION, IDS_FIRST_RUN) == IDCANCEL) {
        return false;
    }
    return runAccountWindow() == IDOK;
}

}  // namespace uilogic
