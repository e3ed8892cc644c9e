// The program file's resources, as linked into this test program from the same script: the
// icon, the manifest and the version information (read from Quantora.exe itself); and the
// application object's own window and title.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "gui_support.h"

namespace gui {
namespace {

// Gives a view straight into the loaded module's own resource data, so nothing is copied or freed
// and the view stays valid while the program runs. A resource that is not found gives an empty
// view, which callers detect by its size.
std::string_view resource(const wchar_t* name, const wchar_t* type) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, name, type);
    if (!found) {
        return {};
    }
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return {data, SizeofResource(module, found)};
}

#pragma pack(push, 2)
// The 2-byte packing makes this 14 bytes, as stored in the resource: four bytes, two words, a
// DWORD at offset 8 and the id at offset 12. Default alignment would pad it to 16, and both the
// size check and the copy in icon_group would go wrong.
struct IconDirectoryEntry {
    // A byte cannot hold 256, so a width or height of 0 stands for 256.
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    // The integer name of the RT_ICON resource that holds this entry's image.
    WORD id;
};
#pragma pack(pop)

// The sizes that the shell asks for: the title bar's at 96, 120 and 144 pixels per inch,
// the task bar's at the same, and the file's large views.
constexpr int icon_sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

// Reads the group's 6-byte header, whose third WORD is the number of images, then the packed
// entries behind it. A missing or inconsistent group gives an empty list.
std::vector<IconDirectoryEntry> icon_group() {
    const std::string_view group = resource(L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    WORD count = 0;
    // A missing resource has no bytes to read, so the count then stays 0.
    if (group.size() >= 6) {
        std::memcpy(&count, group.data() + 4, 2);
    }
    std::vector<IconDirectoryEntry> entries(count);
    // The size must match the count exactly: eight images need 6 + 8 * 14 = 118 bytes. This also
    // keeps the copy below from reading past the end of the resource.
    if (group.size() != 6 + count * sizeof(IconDirectoryEntry)) {
        return {};
    }
    std::memcpy(entries.data(), group.data() + 6, count * sizeof(IconDirectoryEntry));
    return entries;
}

std::string_view icon_image(int size) {
    for (const IconDirectoryEntry& entry : icon_group()) {
        // The remainder turns 256 into the stored 0 and leaves the smaller sizes as they are, 48
        // staying 48.
        if (entry.width == size % 256 && entry.height == size % 256) {
            return resource(MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3)); // RT_ICON
        }
    }
    return {};
}

// An icon's picture, row by row from the top: 0xRRGGBB where it covers the pixel,
// `transparent` where its mask leaves the pixel out.
struct Picture {
    // The top byte is set, and colours use only the lower 24 bits, so no real colour can equal
    // this value.
    static constexpr DWORD transparent = 0xFF000000;
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
};

// The picture of MAINICON's image of that size as the program file stores it: a DIB of 32
// bits per pixel, bottom-up, then its mask. Empty when there is no such image.
Picture stored_picture(int size) {
    const std::string_view image = icon_image(size);
    const auto n = static_cast<std::size_t>(size);
    // Mask rows hold one bit per pixel and are padded to whole 32-bit units: 20 pixels take 4
    // bytes, 48 pixels take 8.
    const std::size_t stride = (n + 31) / 32 * 4;
    // An image of any other length is refused, so the indexing below stays inside it. For 16 x 16
    // the length is 40 + 1024 + 64 = 1128 bytes.
    if (image.size() != sizeof(BITMAPINFOHEADER) + n * n * 4 + stride * n) {
        return {};
    }
    // The colours follow the 40-byte BITMAPINFOHEADER directly, since 32-bit pixels have no colour
    // table here.
    const auto* colours = reinterpret_cast<const unsigned char*>(image.data()) + 40;
    const unsigned char* mask = colours + n * n * 4;
    Picture picture{size, size, std::vector<DWORD>(n * n)};
    for (std::size_t y = 0; y < n; ++y) {
        // The stored rows run from the bottom up, so the picture's top row, y = 0, is read from
        // row n - 1. Colours and mask are flipped alike.
        const std::size_t row = n - 1 - y;
        for (std::size_t x = 0; x < n; ++x) {
            const unsigned char* bgr = colours + (row * n + x) * 4;
            // The leftmost pixel is the highest bit of its mask byte: x = 10 is bit 5 of byte 1. A
            // set bit leaves the pixel out.
            const bool left_out = (mask[row * stride + x / 8] >> (7 - x % 8)) & 1;
            // Pixels are stored as blue, green, red and a fourth byte. That byte is left unread,
            // so coverage is decided by the mask alone.
            picture.pixels[y * n + x] =
                left_out ? Picture::transparent
                         : static_cast<DWORD>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]);
        }
    }
    return picture;
}

// GetDIBits converts whatever format the bitmap has to 32 bits per pixel, so a monochrome mask can
// be read this way too. The bitmap must not be selected into a device context during the call.
// Callers ignore or clear the top byte, which carries no colour.
std::vector<DWORD> bitmap_pixels(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info = gui::top_down_rgb32(width, height);
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

// The picture that an icon handle holds, from its colour bitmap and its mask.
Picture picture_of(HICON icon) {
    ICONINFO info{};
    // A null handle, or one that yields no information, gives an empty picture of size 0 x 0.
    if (!icon || !GetIconInfo(icon, &info)) {
        return {};
    }
    Picture picture;
    BITMAP colour{};
    // A monochrome icon has no colour bitmap and also ends as an empty picture.
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof colour, &colour)) {
        picture.width = colour.bmWidth;
        picture.height = colour.bmHeight;
        HDC screen = GetDC(nullptr);
        picture.pixels = bitmap_pixels(screen, info.hbmColor, colour.bmWidth, colour.bmHeight);
        const std::vector<DWORD> mask =
            bitmap_pixels(screen, info.hbmMask, colour.bmWidth, colour.bmHeight);
        ReleaseDC(nullptr, screen);
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            // A white mask pixel means that the icon leaves that pixel out. Clearing the top byte
            // of the others gives the same form as stored_picture, so that the two can be compared
            // directly.
            picture.pixels[i] =
                (mask[i] & 0xFFFFFF) ? Picture::transparent : picture.pixels[i] & 0xFFFFFF;
        }
    }
    // GetIconInfo creates both bitmaps for the caller, who must delete them. The icon itself is
    // left to whoever passed it in.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return picture;
}

::testing::AssertionResult same_picture(const Picture& got, const Picture& want) {
    // Sizes are compared first so that one index is valid in both pixel lists. Two empty pictures
    // count as equal, so a caller that needs a real image has to check for one itself.
    if (got.width != want.width || got.height != want.height) {
        return ::testing::AssertionFailure() << "a picture of " << got.width << " x " << got.height
                                             << ", not " << want.width << " x " << want.height;
    }
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        if (got.pixels[i] != want.pixels[i]) {
            char text[96];
            // The index is turned back into column and row: in a picture 20 wide, pixel 45 is (5,
            // 2).
            std::snprintf(text, sizeof text, "pixel (%zu, %zu) is %08lx, not %08lx",
                          i % static_cast<std::size_t>(got.width),
                          i / static_cast<std::size_t>(got.width), got.pixels[i], want.pixels[i]);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// The screen's pixels in the rectangle, 0xRRGGBB row by row.
std::vector<DWORD> screen_pixels(const RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = SelectObject(copy, bitmap);
    // The area is copied in one step and then read from the memory bitmap, so all its pixels come
    // from a single capture.
    BitBlt(copy, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // The bitmap is taken out of the device context before bitmap_pixels reads it, as GetDIBits
    // requires.
    SelectObject(copy, previous);
    std::vector<DWORD> pixels = bitmap_pixels(copy, bitmap, width, height);
    for (DWORD& pixel : pixels) {
        pixel &= 0xFFFFFF;
    }
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Whether the picture's covered pixels appear, all of them, somewhere in the area.
bool shows(const std::vector<DWORD>& area, int width, const Picture& picture) {
    // The height follows from the pixel count, so width must be the area's own row length and not
    // zero.
    const int height = static_cast<int>(area.size()) / width;
    // Tries every position at which the picture fits entirely. A picture larger than the area is
    // never tried and gives false; an empty one matches at once and gives true.
    for (int top = 0; top + picture.height <= height; ++top) {
        for (int left = 0; left + picture.width <= width; ++left) {
            bool all = true;
            for (int y = 0; all && y < picture.height; ++y) {
                for (int x = 0; all && x < picture.width; ++x) {
                    const DWORD want =
                        picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
                    // Left-out pixels match any colour, because the background shows through
                    // there. The first mismatch clears `all`, which ends both inner loops and
                    // moves on to the next position.
                    all = want == Picture::transparent ||
                          area[static_cast<std::size_t>((top + y) * width + left + x)] == want;
                }
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}

TEST(Resources, IconHoldsAnImageForEverySizeOfTheShell) {
    std::vector<int> sizes;
    for (const IconDirectoryEntry& entry : icon_group()) {
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bits, 32);
        sizes.push_back(entry.width == 0 ? 256 : entry.width);
    }
    // The order of images within the group does not matter. Comparing the sorted lists still
    // catches a missing, an extra or a repeated size.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, std::vector<int>(std::begin(icon_sizes), std::end(icon_sizes)));
    for (const int size : icon_sizes) {
        SCOPED_TRACE(testing::Message() << "the image of " << size << " x " << size);
        const std::string_view image = icon_image(size);
        if (size == 256) {
            // A PNG with an alpha channel: its header chunk first.
            ASSERT_GE(image.size(), 26u);
            // The explicit lengths keep the zero bytes, at the first of which a plain literal
            // would end. The two pieces compared make up the 26 bytes required above.
            EXPECT_EQ(image.substr(0, 16), std::string_view("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
            EXPECT_EQ(image.substr(16, 10), std::string_view("\0\0\1\0\0\0\1\0\x08\x06", 10))
                << "256 x 256, 8 bits per channel, RGBA";
            continue;
        }
        BITMAPINFOHEADER header{};
        ASSERT_GE(image.size(), sizeof header);
        std::memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biWidth, size);
        EXPECT_EQ(header.biHeight, 2 * size) << "colour image and mask";
        EXPECT_EQ(header.biBitCount, 32);
        const auto n = static_cast<std::size_t>(size);
        const std::size_t colour = n * n * 4;
        const std::size_t mask = (n + 31) / 32 * 4 * n;
        // Besides checking the layout, this guarantees that stored_picture below returns pixels,
        // so front() and back() have something to refer to.
        ASSERT_EQ(image.size(), sizeof header + colour + mask);
        for (std::size_t p = 0; p < n * n; ++p) {
            // With every alpha byte zero, the image's shape comes from its mask, which is what
            // stored_picture relies on.
            ASSERT_EQ(image[sizeof header + 4 * p + 3], 0) << "alpha of pixel " << p;
        }
        const Picture picture = stored_picture(size);
        EXPECT_EQ(picture.pixels.front(), Picture::transparent) << "the mask rounds the corners";
        EXPECT_EQ(picture.pixels.back(), Picture::transparent);
        // This is the pixel at row n / 2, column n / 2: for 16 x 16, index 128 + 8 = 136.
        EXPECT_NE(picture.pixels[n * n / 2 + n / 2], Picture::transparent);
    }
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), nullptr);
}

TEST(Resources, TheIconLoadedAtASizeIsThatSizesOwnImage) {
    for (const int size : icon_sizes) {
        SCOPED_TRACE(testing::Message() << "at " << size << " x " << size);
        const auto icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        const Picture loaded = picture_of(icon);
        // The icon was loaded without LR_SHARED and so belongs to the test. It can go now, since
        // picture_of has copied its pixels.
        DestroyIcon(icon);
        if (size == 256) {
            // Decoded from the PNG: transparent corners around the opaque body.
            ASSERT_EQ(loaded.width, 256);
            ASSERT_EQ(loaded.height, 256);
            EXPECT_EQ(loaded.pixels.front(), Picture::transparent);
            EXPECT_EQ(loaded.pixels.back(), Picture::transparent);
            EXPECT_NE(loaded.pixels[128 * 256 + 128], Picture::transparent);
            continue;
        }
        EXPECT_TRUE(same_picture(loaded, stored_picture(size)))
            << "not a scaled copy of another size";
    }
}

// The task bar's and the title bar's icons at this resolution (96 pixels per inch in
// gui.window, 120 and 144 in gui.dpi120 and gui.dpi144): the window's class carries
// MAINICON's own images of the system's large and small icon sizes, and the title bar shows
// the small one pixel for pixel.
using WindowIcons = Window;

TEST_F(WindowIcons, TheTitleBarAndTheTaskBarShowTheImagesOfTheirSize) {
    const int large = GetSystemMetrics(SM_CXICON);
    const int small_size = GetSystemMetrics(SM_CXSMICON);
    const Picture title_bar = stored_picture(small_size);
    // This has to stop the test: shows() would find an empty picture anywhere and the last check
    // would prove nothing.
    ASSERT_FALSE(title_bar.pixels.empty()) << "no image of " << small_size << " x " << small_size;
    // The class owns both of its icon handles, so unlike the loaded icon above they are not
    // destroyed here.
    EXPECT_TRUE(
        same_picture(picture_of(reinterpret_cast<HICON>(GetClassLongPtrW(form(), GCLP_HICON))),
                     stored_picture(large)));
    EXPECT_TRUE(same_picture(
        picture_of(reinterpret_cast<HICON>(GetClassLongPtrW(form(), GCLP_HICONSM))), title_bar));

    RECT caption{};
    GetWindowRect(form(), &caption);
    POINT client{0, 0};
    ClientToScreen(form(), &client);
    // The window's rectangle is cut off where the client area begins, both in screen coordinates.
    // What remains is the strip above it, frame included.
    caption.bottom = client.y;
    const int width = caption.right - caption.left;
    // The capture is taken inside the condition, so each evaluation looks at what the screen shows
    // at that moment.
    EXPECT_TRUE(wait_for([&] { return shows(screen_pixels(caption), width, title_bar); }))
        << "the title bar does not show the image of " << small_size << " x " << small_size;
}

// The manifest as the loader reads it: each entry once, in the element and namespace that
// the loader looks for.
TEST(Resources, ManifestBindsCommonControls6AsInvokerPerMonitorAwareForWindows7To11) {
    const std::string manifest(resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)));
    ASSERT_FALSE(manifest.empty());
    // Counts occurrences that do not overlap. The part must not be empty, as the search would then
    // never move forward.
    auto count = [&](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = manifest.find(part); at != std::string::npos;
             at = manifest.find(part, at + part.size())) {
            ++n;
        }
        return n;
    };
    for (const char* part : {
             "name=\"Microsoft.Windows.Common-Controls\"",
             "version=\"6.0.0.0\"",
             "processorArchitecture=\"*\"",
             "publicKeyToken=\"6595b64144ccf1df\"",
             "language=\"*\"",
             "level=\"asInvoker\"",
             "uiAccess=\"false\"",
             "<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">",
             "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>", // Windows 7
             "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>", // Windows 8
             "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>", // Windows 8.1
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", // Windows 10, 11
             "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">",
             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
             "true/pm</dpiAware>",
             "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
             "PerMonitorV2, PerMonitor</dpiAwareness>",
         }) {
        // Exactly one is wanted, so a repeated entry fails just as a missing one does.
        EXPECT_EQ(count(part), 1u) << part;
    }
    // With the four ids above found once each, this rules out any further supportedOS entry.
    EXPECT_EQ(count("<supportedOS "), 4u);
    const std::size_t settings = manifest.find("<windowsSettings>");
    const std::size_t end = manifest.find("</windowsSettings>");
    ASSERT_NE(settings, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The space after the name keeps this from matching dpiAwareness, which begins with the same
    // letters.
    EXPECT_LT(settings, manifest.find("<dpiAware "));
    EXPECT_GT(end, manifest.find("</dpiAwareness>"));

    // The loader took it: the settings read back from the process's activation context, and
    // the process is aware per monitor (Wine knows no version 2 and takes the next choice).
    wchar_t value[64] = {};
    SIZE_T written = 0;
    // No flags and a null handle select the current activation context. The buffer's size is given
    // in characters, not bytes.
    ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr,
                                     L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                     L"dpiAwareness", value, std::size(value), &written));
    EXPECT_STREQ(value, L"PerMonitorV2, PerMonitor");
    // Both versions of per-monitor awareness reduce to this one value, so the check holds
    // whichever of the two the system chose.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}

// What the shell shows in the file's properties, read as it reads it: from the file.
TEST(Resources, VersionInformationCarriesTheProjectsVersion) {
    const char* program = std::getenv("QUANTORA_PROGRAM");
    ASSERT_NE(program, nullptr) << "the path of Quantora.exe";
    // Each byte becomes one wide character, which suits a path in ASCII.
    const std::wstring path(program, program + std::strlen(program));
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version information";
    // VerQueryValueW returns pointers into this buffer, so it must outlive every use of `value`
    // below.
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed{};
    // Copied out because `value` is reused by the later queries.
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first, so the major number lands in the high word: 2.3 gives
    // 0x00020003. The second half holds the patch number in its high word, 4 giving 0x00040000.
    const DWORD high = MAKELONG(QUANTORA_VERSION_MINOR, QUANTORA_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, QUANTORA_VERSION_PATCH);
    EXPECT_EQ(fixed.dwFileVersionMS, high);
    EXPECT_EQ(fixed.dwFileVersionLS, low);
    EXPECT_EQ(fixed.dwProductVersionMS, high);
    EXPECT_EQ(fixed.dwProductVersionLS, low);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    // Only the flags that the mask declares valid are considered.
    EXPECT_EQ(fixed.dwFileFlags & fixed.dwFileFlagsMask, 0u) << "no debug, pre-release or patch";

    // One translation, US English in UTF-16, under which every string is found.
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are exactly one pair of language and code page; a second translation would make
    // it eight.
    ASSERT_EQ(length, 4u);
    WORD translation[2] = {};
    std::memcpy(translation, value, sizeof translation);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);

    const std::wstring version(QUANTORA_VERSION_TEXT,
                               QUANTORA_VERSION_TEXT + std::strlen(QUANTORA_VERSION_TEXT));
    const struct {
        const wchar_t* name;
        std::wstring text;
    } strings[] = {
        {L"FileVersion", version},
        {L"ProductVersion", version},
        {L"ProductName", L"Quantora"},
        {L"FileDescription", L"Quantora calculator"},
        {L"CompanyName", L"The Quantora authors"},
        {L"LegalCopyright", L"Copyright (c) 2026 the Quantora authors. MIT License."},
        {L"OriginalFilename", L"Quantora.exe"},
        {L"InternalName", L"Quantora"},
    };
    for (const auto& s : strings) {
        // The key is the translation checked above in hexadecimal: language 0409, then code page
        // 1200, which is 04B0. If either changes in the resource script, this path has to change
        // too.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + s.name;
        ASSERT_TRUE(VerQueryValueW(data.data(), query.c_str(), &value, &length)) << s.name;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), s.text) << s.name;
    }
}

TEST(Title, ComesFromTheProgramFileName) {
    struct Case {
        std::u16string_view path;
        std::u16string_view title;
    };
    // The expected titles end at the first dot of the file name, so "Tool.new.exe" gives "Tool"
    // and ".hidden.exe" gives nothing, while the dot in the directory "a.b" does not count.
    // Letters after the first become small, but the first is kept as it is: "qUANTORA" gives
    // "quantora".
    const Case cases[] = {
        {u"C:\\Programs\\SAMPLE.EXE", u"Sample"},
        {u"C:\\Programs\\Tool.new.exe", u"Tool"},
        {u"C:\\a.b\\Quantora.exe", u"Quantora"},
        {u"\\\\server\\share\\qUANTORA", u"quantora"},
        {u"C:\\\u00c9COLE\u00c7.EXE", u"\u00c9cole\u00e7"}, // beyond A to Z too
        {u"C:\\dir\\.hidden.exe", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(forms::title_from_module_path(c.path, forms::win32::title_case), c.title);
    }
}

TEST_F(Window, ApplicationWindowIsAHiddenToolWindowWithoutTitle) {
    const HWND hidden = application->handle();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(GetWindowTextLengthW(hidden), 0);
    const LONG_PTR ex_style = GetWindowLongPtrW(hidden, GWL_EXSTYLE);
    // A tool window without WS_EX_APPWINDOW gets no button on the task bar, and WS_EX_NOACTIVATE
    // keeps a click from bringing it to the foreground.
    EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex_style & WS_EX_NOACTIVATE);
    EXPECT_FALSE(ex_style & WS_EX_APPWINDOW);
    EXPECT_NE(GetForegroundWindow(), hidden);
}

} // namespace
} // namespace gui
