// JPEG decoding through libjpeg(-turbo), straight into BGRA rows with alpha 255.
//
// libjpeg reports fatal errors through a callback that must not return, so each step that may
// fail runs in a function of its own with a setjmp guard and no objects with destructors; the
// decoder state lives in the caller's context, which cleans it up either way.
#include <csetjmp>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "imaging/Codecs.h"

namespace plat::detail {

namespace {

struct JpegErrors {
    jpeg_error_mgr mgr;  // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    bool bTruncated = false;
};

struct JpegContext {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    bool bCreated = false;
    ~JpegContext() {
        if (bCreated) jpeg_destroy_decompress(&info);
    }
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings are not printed. Data that ends early is noted: the library would fill the rest of
// the picture with grey, and a half picture is refused like a truncated PNG.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors*>(info->err)->bTruncated = true;
}

bool BeginJpeg(JpegContext& ctx, const uint8_t* data, size_t size) {
    ctx.info.err = jpeg_std_error(&ctx.errors.mgr);
    ctx.errors.mgr.error_exit = OnJpegError;
    ctx.errors.mgr.emit_message = OnJpegMessage;
    if (setjmp(ctx.errors.jump)) return false;
    jpeg_create_decompress(&ctx.info);
    ctx.bCreated = true;
    jpeg_mem_src(&ctx.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&ctx.info, TRUE) != JPEG_HEADER_OK) return false;
    // Grey and colour pictures convert to BGRA; CMYK ones cannot and fail on start.
    ctx.info.out_color_space = JCS_EXT_BGRA;
    return true;
}

bool FinishJpeg(JpegContext& ctx, DecodedImage& out) {
    if (setjmp(ctx.errors.jump)) return false;
    jpeg_start_decompress(&ctx.info);
    if (int(ctx.info.output_width) != out.width || int(ctx.info.output_height) != out.height ||
        ctx.info.output_components != 4)
        return false;
    auto* pixels = reinterpret_cast<JSAMPLE*>(out.pixels.data());
    const size_t rowBytes = size_t(out.width) * 4;
    while (ctx.info.output_scanline < ctx.info.output_height && !ctx.errors.bTruncated) {
        JSAMPROW row = pixels + size_t(ctx.info.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&ctx.info, &row, 1) != 1) return false;
    }
    if (ctx.errors.bTruncated) return false;
    jpeg_finish_decompress(&ctx.info);
    return !ctx.errors.bTruncated;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out) {
    JpegContext ctx;
    if (!BeginJpeg(ctx, data, size)) return false;
    if (!ImageSizeAllowed(ctx.info.image_width, ctx.info.image_height)) return false;
    AllocateImage(int(ctx.info.image_width), int(ctx.info.image_height), out);
    return FinishJpeg(ctx, out);
}

}  // namespace plat::detail
