#pragma once

#include <windows.h>

#include <vector>

#include "res/dialog_templates.h"

// In-memory dialog templates: res/ keeps each window's controls, ids, tab order and dialog-unit
// rectangles once, for every front end; here they become the DLGTEMPLATEEX the dialog manager
// creates windows from.
namespace winui {

// The face the Windows dialogs are drawn with. The templates name the Linux face, which a
// Windows machine does not have; the Japanese Windows dialog font has the same metrics.
inline constexpr wchar_t kDialogFontFace[] = L"MS UI Gothic";

// Window styles of a dialog and of a control, as the template's notes ask.
DWORD DialogStyle(const res::DialogTemplate& dialog);
DWORD DialogExStyle(const res::DialogTemplate& dialog);
DWORD ControlStyle(const res::ControlTemplate& control);
DWORD ControlExStyle(const res::ControlTemplate& control);
// The window class the dialog manager creates for a control kind.
const wchar_t* ControlClass(res::ControlKind kind);

// The DLGTEMPLATEEX of `dialog`, with its DLGITEMTEMPLATEEX entries in tab order, in
// DWORD-aligned storage as DialogBoxIndirectParamW requires.
std::vector<DWORD> BuildDialogTemplate(const res::DialogTemplate& dialog);

}  // namespace winui
