#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"

class QWidget;

// The windows the main window opens, each constructed on demand, run modally over `parent`
// and destroyed when the run returns.
namespace app {

// The account dialog; returns its result (IDOK only after the account was checked and stored).
int RunAccountDialog(const plat::SettingsStore& settings, QWidget* parent);

// The transfer dialog with `files` listed, in their order; its result is not used.
void RunTransferDialog(const plat::SettingsStore& settings, const std::vector<std::string>& files,
                       QWidget* parent);

// The about box.
void RunAboutBox(QWidget* parent);

// The open-file dialog for several existing files; nullopt when it did not end with OK.
std::optional<std::vector<std::string>> PickUploadFiles(QWidget* parent);

}  // namespace app
