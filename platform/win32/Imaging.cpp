// Image decoding on Win32 through the system's imaging component (WIC): PNG, JPEG, BMP and GIF
// are decoded by it and converted to 32-bit BGRA (a 32-bit BMP without an alpha mask is BGR to
// WIC, so it comes out opaque). PNG encoding goes through WIC too.
#include "platform/Imaging.h"

#include <cstring>

#include "host/ImagingCodecs.h"
#include "win32/Wide.h"
// After the platform API (win32/Win32.h).
#include <objbase.h>
#include <wincodec.h>

namespace plat {

namespace {

template <typename T>
class Com {
public:
    Com() = default;
    ~Com() {
        if (m_p) m_p->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T** Out() { return &m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// COM for the calling thread for the length of one call; a thread that already has it keeps
// its own model.
class ComScope {
public:
    ComScope() : m_hr(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }

private:
    HRESULT m_hr;
};

bool Factory(Com<IWICImagingFactory>& factory) {
    return SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory,
                                        reinterpret_cast<void**>(factory.Out())));
}

bool DecodeWithWic(const uint8_t* data, size_t size, DecodedImage& out) {
    if (size > 0x7FFFFFFF) return false;
    ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    if (!Factory(factory) || FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
        FAILED(decoder->GetFrame(0, frame.Out())))
        return false;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || !detail::ImageSizeAllowed(width, height))
        return false;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    detail::AllocateImage(int(width), int(height), out);
    const UINT stride = width * 4;
    return SUCCEEDED(converter->CopyPixels(nullptr, stride, stride * height,
                                           reinterpret_cast<BYTE*>(out.pixels.data())));
}

}  // namespace

bool DecodeImage(const void* data, size_t size, DecodedImage& out) {
    out = DecodedImage{};
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool ok = false;
    switch (DetectImageFormat(data, size)) {
        case ImageFormat::Png:
        case ImageFormat::Jpeg:
        case ImageFormat::Bmp:
        case ImageFormat::Gif:  // the first frame, at its own size
            ok = DecodeWithWic(bytes, size, out);
            break;
        case ImageFormat::Unknown:
            break;
    }
    if (!ok) out = DecodedImage{};
    return ok;
}

bool EncodePng(const uint32_t* pixels, int width, int height, std::string& out) {
    out.clear();
    if (pixels == nullptr || !detail::ImageSizeAllowed(width, height)) return false;
    ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IStream> memory;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    if (!Factory(factory) || FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, memory.Out())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
        FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Out(), nullptr)) ||
        FAILED(frame->Initialize(nullptr)) || FAILED(frame->SetSize(UINT(width), UINT(height))))
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    const UINT stride = UINT(width) * 4;
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA ||
        FAILED(frame->WritePixels(UINT(height), stride, stride * UINT(height),
                                  reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels)))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return false;
    STATSTG stat{};
    LARGE_INTEGER start{};
    if (FAILED(memory->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 0x7FFFFFFF ||
        FAILED(memory->Seek(start, STREAM_SEEK_SET, nullptr)))
        return false;
    out.resize(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (FAILED(memory->Read(out.data(), ULONG(out.size()), &read)) || read != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace plat
