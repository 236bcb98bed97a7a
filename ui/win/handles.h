#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// Owners of the GDI and USER handles the windows make; each frees its handle once.
namespace winui {

struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct GdiDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};

using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

}  // namespace winui
