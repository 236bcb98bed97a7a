#pragma once

#include <windows.h>

#include "ui/win/handles.h"

// The program's pictures on Windows: res/images' PNG files, embedded by windres as RCDATA
// (ui/win/images.rc), decoded with WIC.
namespace winui {

// RCDATA number of an image's @2x file: its 1x number plus this.
inline constexpr int kDoubleSizeImageOffset = 1000;

// The picture of resource `imageId` (res/resource_ids.h) for a screen of `dpi`, as an icon
// that keeps its alpha; the @2x file from 144 DPI up. Null when it cannot be decoded.
UniqueIcon LoadImageIcon(int imageId, UINT dpi);
// The same as a 32-bit bitmap, for a static picture (an opaque image: a bitmap static ignores
// alpha).
UniqueBitmap LoadImageBitmap(int imageId, UINT dpi);

// The screen's DPI for `window` (96 on systems that cannot say).
UINT WindowDpi(HWND window);

}  // namespace winui
