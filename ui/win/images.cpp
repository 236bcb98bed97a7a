/*
 * Turns the program's embedded PNG images into GDI bitmaps and icons for a DPI. LoadPixels picks
 * the normal or double-size resource, and DecodePng converts its first frame to 32-bit BGRA with
 * WIC inside a COM scope. BitmapFromPixels copies the pixels into a top-down DIB section, and
 * IconFromPixels pairs that with a mask. Failures give false or an empty handle.
 */
#include "ui/win/images.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <vector>

namespace winui {

namespace {

using Microsoft::WRL::ComPtr;

// COM for the calling thread, for as long as the decoding takes.
class ComScope {
public:
    // The HRESULT is kept so that CoUninitialize balances only a successful CoInitializeEx, which
    // includes S_FALSE when COM was already initialized on this thread.
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(m_hr)) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_hr;
};

struct Pixels {
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bgra;  // top-down rows, straight alpha
};

bool DecodePng(const void* data, DWORD size, Pixels& out) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory)))) {
        return false;
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // Any failing step returns false; the ComPtr objects release whatever was already created.
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&out.width, &out.height))) {
        return false;
    }
    // Four bytes per BGRA pixel: a 200 by 50 image gives a stride of 800 and a 40000-byte buffer.
    const UINT stride = out.width * 4;
    out.bgra.resize(static_cast<size_t>(stride) * out.height);
    return SUCCEEDED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(out.bgra.size()),
                                           out.bgra.data()));
}

UniqueBitmap BitmapFromPixels(const Pixels& pixels) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(pixels.width);
    header.bV5Height = -static_cast<LONG>(pixels.height);  // top-down
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    // These masks match the BGRA byte order WIC wrote, so the rows copy across unchanged.
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    UniqueBitmap color(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0));
    ReleaseDC(nullptr, screen);
    // The bits pointer is checked as well as the handle, because the copy below writes through it.
    if (!color || bits == nullptr) {
        return nullptr;
    }
    // The DIB has the same width, height and four-byte-per-pixel rows as the decoded buffer, so a
    // straight copy fills it.
    std::copy(pixels.bgra.begin(), pixels.bgra.end(), static_cast<BYTE*>(bits));
    return color;
}

UniqueIcon IconFromPixels(const Pixels& pixels) {
    const UniqueBitmap color = BitmapFromPixels(pixels);
    if (!color) {
        return nullptr;
    }
    // The alpha channel decides; the mask only has to exist.
    UniqueBitmap mask(CreateBitmap(static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                                   1, 1, nullptr));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color.get();
    info.hbmMask = mask.get();
    // CreateIconIndirect copies both bitmaps, so the two owners may free theirs when this returns.
    return UniqueIcon(CreateIconIndirect(&info));
}

// The decoded pixels of image `imageId` for `dpi`; false when it cannot be decoded.
bool LoadPixels(int imageId, UINT dpi, Pixels& pixels) {
    // From 144 dpi up, the double-size image is used. At 144 or 192 dpi the resource is imageId
    // plus kDoubleSizeImageOffset; at 96 or 120 it is imageId itself.
    const int number = dpi >= 144 ? imageId + kDoubleSizeImageOffset : imageId;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), MAKEINTRESOURCEW(10));
    if (found == nullptr) {
        return false;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return false;
    }
    ComScope com;
    return DecodePng(data, SizeofResource(module, found), pixels);
}

}  // namespace

UINT WindowDpi(HWND window) {
    const UINT dpi = window != nullptr ? GetDpiForWindow(window) : 0;
    // Without a window, or when GetDpiForWindow returns zero, the default screen DPI is used.
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

UniqueIcon LoadImageIcon(int imageId, UINT dpi) {
    Pixels pixels;
    return LoadPixels(imageId, dpi, pixels) ? IconFromPixels(pixels) : nullptr;
}

UniqueBitmap LoadImageBitmap(int imageId, UINT dpi) {
    Pixels pixels;
    return LoadPixels(imageId, dpi, pixels) ? BitmapFromPixels(pixels) : nullptr;
}

}  // namespace winui
