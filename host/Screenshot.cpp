/*
 * Copies a window's client area into memory, saves it as a PNG, then decodes that file and returns
 * its pixels as text. CaptureWindowPng drives the steps: ScreenCopy fills a Pixels through GDI,
 * WritePng encodes it, ReadPng decodes the file into a fresh Pixels, and AsText formats that
 * second one, so the answer shows what was stored. Writing and reading share one WIC factory, and
 * COM must already be initialised on the calling thread. A failing step throws, and destructors
 * release what was acquired up to then.
 */
#include "Screenshot.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>
#include <vector>

#include "HostError.h"

using Microsoft::WRL::ComPtr;

namespace {

// Rows follow each other without padding, so row y starts at byte y * width * 4; the GDI copy and
// both WIC calls rely on this stride.
struct Pixels {
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bgra;  // 4 bytes a pixel, rows from the top
};

void Check(HRESULT status, const wchar_t* what) {
    if (FAILED(status)) throw HostFailure(what, static_cast<unsigned long>(status));
}

// Owns the GDI handles of one copy. The destructor releases whichever were obtained, also when
// Take throws halfway, and copying is off because two owners would free the same handles.
class ScreenCopy {
public:
    explicit ScreenCopy(HWND window) : window_(window), screen_(GetDC(window)) {}
    ~ScreenCopy() {
        if (memory_ != nullptr) DeleteDC(memory_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (screen_ != nullptr) ReleaseDC(window_, screen_);
    }
    ScreenCopy(const ScreenCopy&) = delete;
    ScreenCopy& operator=(const ScreenCopy&) = delete;

    Pixels Take() {
        RECT client{};
        if (screen_ == nullptr || !GetClientRect(window_, &client))
            throw HostError{L"no device context for the window"};
        Pixels pixels;
        // A client rectangle starts at 0,0, so its right and bottom are the width and the height.
        pixels.width = static_cast<UINT>(client.right);
        pixels.height = static_cast<UINT>(client.bottom);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = client.right;
        // A negative height asks for a top-down bitmap, so that the first bytes belong to the top
        // left pixel; with a positive one the rows would come bottom first.
        info.bmiHeader.biHeight = -client.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        memory_ = CreateCompatibleDC(screen_);
        if (bitmap_ == nullptr || memory_ == nullptr) throw HostError{L"no bitmap for the picture"};
        const HGDIOBJ previous = SelectObject(memory_, bitmap_);
        const BOOL copied = BitBlt(memory_, 0, 0, client.right, client.bottom, screen_, 0, 0, SRCCOPY);
        // The bitmap is taken out of the DC before the result is checked, because GDI does not
        // delete a bitmap that is still selected.
        SelectObject(memory_, previous);
        if (!copied) throw HostFailure(L"copying the window failed", GetLastError());
        // The bits belong to bitmap_ and vanish with it, so they are copied into the vector while
        // this object lives.
        const BYTE* first = static_cast<const BYTE*>(bits);
        pixels.bgra.assign(first, first + size_t{pixels.width} * pixels.height * 4);
        return pixels;
    }

private:
    HWND window_;
    HDC screen_;
    HBITMAP bitmap_ = nullptr;
    HDC memory_ = nullptr;
};

ComPtr<IWICImagingFactory> Factory() {
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
          L"no imaging factory");
    return factory;
}

void WritePng(IWICImagingFactory* factory, const Pixels& pixels, const std::wstring& path) {
    ComPtr<IWICStream> stream;
    Check(factory->CreateStream(&stream), L"no stream");
    Check(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), (L"cannot create " + path).c_str());
    ComPtr<IWICBitmapEncoder> encoder;
    Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), L"no PNG encoder");
    Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), L"encoder refused the stream");
    ComPtr<IWICBitmapFrameEncode> frame;
    Check(encoder->CreateNewFrame(&frame, nullptr), L"no frame");
    Check(frame->Initialize(nullptr), L"frame refused");
    Check(frame->SetSize(pixels.width, pixels.height), L"frame size refused");
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    Check(frame->SetPixelFormat(&format), L"pixel format refused");
    // SetPixelFormat writes back the format the encoder will use. Another one would make
    // WritePixels misread the 4-byte pixels. The BGR format ignores the fourth byte, which holds
    // no meaningful alpha after a screen copy.
    if (format != GUID_WICPixelFormat32bppBGR) throw HostError{L"the PNG encoder wants another pixel format"};
    Check(frame->WritePixels(pixels.height, pixels.width * 4, static_cast<UINT>(pixels.bgra.size()),
                             const_cast<BYTE*>(pixels.bgra.data())),
          L"writing the pixels failed");
    // The frame is committed before the encoder, whose own commit finishes the file.
    Check(frame->Commit(), L"frame not written");
    Check(encoder->Commit(), L"file not written");
}

Pixels ReadPng(IWICImagingFactory* factory, const std::wstring& path) {
    ComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                             &decoder),
          (L"cannot read " + path).c_str());
    ComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, &frame), L"no frame in the file");
    ComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(&converter), L"no converter");
    // Whatever pixel format the file holds, the converter yields 4 bytes in the order B, G, R, A,
    // which is the layout AsText reads.
    Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                WICBitmapPaletteTypeCustom),
          L"pixels not convertible");
    Pixels pixels;
    Check(converter->GetSize(&pixels.width, &pixels.height), L"no size");
    pixels.bgra.resize(size_t{pixels.width} * pixels.height * 4);
    Check(converter->CopyPixels(nullptr, pixels.width * 4, static_cast<UINT>(pixels.bgra.size()), pixels.bgra.data()),
          L"pixels not readable");
    return pixels;
}

// Swaps the stored B, G, R to RRGGBB and leaves out the fourth byte. A picture 2 wide and 1 high,
// red then blue, has the bytes 00 00 FF xx FF 00 00 xx and gives "2 1 FF00000000FF"; the reserve
// adds 8 / 4 * 6 = 12 digits for it.
std::wstring AsText(const Pixels& pixels) {
    std::wstring text = std::to_wstring(pixels.width) + L" " + std::to_wstring(pixels.height) + L" ";
    text.reserve(text.size() + pixels.bgra.size() / 4 * 6);
    for (size_t i = 0; i + 3 < pixels.bgra.size(); i += 4) {
        wchar_t hex[8];
        std::swprintf(hex, 8, L"%02X%02X%02X", pixels.bgra[i + 2], pixels.bgra[i + 1], pixels.bgra[i]);
        text += hex;
    }
    return text;
}

}  // namespace

std::wstring CaptureWindowPng(HWND window, const std::wstring& path) {
    if (window == nullptr || !IsWindow(window)) throw HostError{L"the control has no window"};
    // Has a pending repaint done now, so that the copy does not show outdated content.
    UpdateWindow(window);
    const Pixels taken = ScreenCopy(window).Take();
    const ComPtr<IWICImagingFactory> factory = Factory();
    WritePng(factory.Get(), taken, path);
    // WritePng has released its stream and encoder on return, so the file can be opened again for
    // reading.
    return AsText(ReadPng(factory.Get(), path));
}
