#pragma once

// Message-box types and results, with the values of the platform they come from. Plain
// numbers, so that the workflow code can name a box without knowing how it is drawn.
enum : int {
    MB_ICONERROR = 0x10,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_OKCANCEL_INFORMATION = 0x41,
    MB_OKCANCEL_EXCLAMATION = 0x31,
};
enum : int { IDOK = 1, IDCANCEL = 2 };
