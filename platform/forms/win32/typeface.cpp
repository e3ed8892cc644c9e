/*
 * Creates the layout's font for one resolution, then measures it in the screen's device context to
 * get the heights that scaling needs.
 */
#include "forms/win32/typeface.h"

#include <string>

#include "forms/scaling.h"
#include "forms/win32/wide.h"

namespace forms::win32 {
namespace {

// Sunken border and inner margin of an edit box, above and below its text.
constexpr int edit_frame_height = 8;

} // namespace

Typeface make_typeface(const FormSettings& settings, int ppi) {
    const int height = scaled_font_height(settings.font.height, ppi, settings.pixels_per_inch);
    // Named because wide() only points into it, and CreateFontW reads that pointer.
    const std::u16string face(settings.font.name);
    Typeface result;
    result.font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, wide(face));
    HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, result.font);
    SIZE zero{};
    TEXTMETRICW metrics{};
    GetTextExtentPoint32W(screen, L"0", 1, &zero);
    GetTextMetricsW(screen, &metrics);
    // The font must leave the context before its owner can delete it.
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    result.text_height = zero.cy > 0 ? zero.cy : settings.text_height;
    // The frame is added unscaled: a 16-pixel line gives 24 at any resolution.
    result.edit_height = metrics.tmHeight + edit_frame_height;
    return result;
}

} // namespace forms::win32
