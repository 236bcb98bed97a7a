/*
 * Takes screenshots of windows for the tests, but only when VELKARI_TEST_SCREENSHOTS names a
 * folder. SaveWindowPng repaints the window and reads its screen rectangle with CaptureScreen,
 * again and again. Between reads, LetPaintReachTheScreen handles messages, until two reads match
 * or about three seconds pass. The last read goes to WritePng, which encodes it as PNG through
 * WIC; WritePng fails unless the calling thread has started COM.
 */
#include "tests/win/ui_win/window_shots.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace testwin {

namespace {

using Microsoft::WRL::ComPtr;

// The folder as Windows names it: a Unix path is reached through drive Z: under Wine.
std::wstring ShotFolder() {
    const char* dir = std::getenv("VELKARI_TEST_SCREENSHOTS");
    if (dir == nullptr || *dir == '\0') {
        return {};
    }
    std::string path = dir;
    // A leading slash marks a Unix path, e.g. "/tmp/shots" becomes "Z:/tmp/shots".
    if (path.front() == '/') {
        path = "Z:" + path;
    }
    return std::filesystem::path(path).wstring();
}

bool WritePng(const std::wstring& file, UINT width, UINT height, const std::vector<BYTE>& bgra) {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    // With the 32bppBGR format the fourth byte of each pixel is ignored. This matches the rows
    // CaptureScreen reads, which are width * 4 bytes apart, the stride passed to WritePixels.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&factory))) &&
           SUCCEEDED(factory->CreateStream(&stream)) &&
           SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
           SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
           SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
           SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
           SUCCEEDED(frame->Initialize(nullptr)) && SUCCEEDED(frame->SetSize(width, height)) &&
           SUCCEEDED(frame->SetPixelFormat(&format)) &&
           SUCCEEDED(frame->WritePixels(height, width * 4, static_cast<UINT>(bgra.size()),
                                        const_cast<BYTE*>(bgra.data()))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// What the screen shows in `r`, as 32-bit rows from the top; empty when it cannot be read.
std::vector<BYTE> CaptureScreen(const RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so its first row is the top of the rectangle, as
    // WritePng expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<BYTE> pixels;
    if (dib != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, dib);
        // From the screen: under Wine PrintWindow draws nothing.
        if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY)) {
            // The pending blit must be finished before the DIB's bits are read directly.
            GdiFlush();
            const auto* first = static_cast<const BYTE*>(bits);
            // 32-bit rows need no padding, so a 300 by 200 window gives 300 * 200 * 4 = 240000
            // bytes.
            pixels.assign(first, first + static_cast<size_t>(width) * height * 4);
        }
        SelectObject(memory, old);
    }
    if (dib != nullptr) {
        DeleteObject(dib);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Handles this thread's messages for up to `ms`: Wine hands what a window painted to the X
// server while the thread waits for messages.
void LetPaintReachTheScreen(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        // Sleeps until input arrives or the time left runs out, so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

bool SaveWindowPng(HWND window, const std::string& name) {
    const std::wstring folder = ShotFolder();
    if (folder.empty()) {
        // With no folder set the call counts as a success, so tests pass without taking
        // screenshots.
        return true;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    RECT r{};
    GetWindowRect(window, &r);
    // GetWindowRect failing leaves r all zero, which this check also rejects.
    if (r.right <= r.left || r.bottom <= r.top) {
        return false;
    }
    // The picture is taken once the screen has settled: two captures in a row alike.
    std::vector<BYTE> pixels = CaptureScreen(r);
    const ULONGLONG deadline = GetTickCount64() + 3000;
    for (;;) {
        LetPaintReachTheScreen(100);
        std::vector<BYTE> again = CaptureScreen(r);
        // Two empty reads also compare equal and end the loop; the emptiness check below then
        // returns false.
        const bool settled = again == pixels;
        pixels = std::move(again);
        if (settled || GetTickCount64() > deadline) {
            break;
        }
    }
    return !pixels.empty() &&
           WritePng(folder + L"\\" + std::filesystem::path(name + ".png").wstring(),
                    static_cast<UINT>(r.right - r.left), static_cast<UINT>(r.bottom - r.top),
                    pixels);
}

}  // namespace testwin
