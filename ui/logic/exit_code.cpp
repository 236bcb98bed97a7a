/*
 * Keeps the first exit code that is not OK; later outcomes count only while it is still OK.
 */
#include "ui/logic/exit_code.h"

namespace uilogic {

int ExitCodeAfter(int sofar, int next) {
    return sofar != kExitOk ? sofar : next;
}

}  // namespace uilogic
