// The program file's resources, as linked into this test program from the same script: the
// icon, the manifest and nothing else; and the application object's own window and title.
#include <cstring>
#include <string>
#include <string_view>

#include "gui_support.h"

namespace gui {
namespace {

// Gives an empty view when the module has no such resource, which is how a test can check that one
// is missing. The view points into the loaded module itself, so nothing is copied and nothing is
// to be freed.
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
// The packing keeps this at the 14 bytes it has in the resource. With default alignment the DWORD
// would round it up to 16, and the size check below would expect 22 bytes instead of 20.
struct IconDirectoryEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(Resources, IconIs32By32At32BitsWithAMaskAndNoAlpha) {
    const std::string_view group = resource(L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    // Six bytes of header and exactly one entry; the header's last WORD, at offset 4, is the
    // count.
    ASSERT_EQ(group.size(), 6 + sizeof(IconDirectoryEntry));
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, 2);
    ASSERT_EQ(count, 1);
    IconDirectoryEntry entry{};
    std::memcpy(&entry, group.data() + 6, sizeof entry);
    EXPECT_EQ(entry.width, 32);
    EXPECT_EQ(entry.height, 32);
    EXPECT_EQ(entry.bits, 32);

    // The group holds no pixels, it names its image by id, so the second lookup depends on the
    // entry just read.
    const std::string_view image = resource(MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
    BITMAPINFOHEADER header{};
    ASSERT_GE(image.size(), sizeof header);
    std::memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 32);
    EXPECT_EQ(header.biHeight, 64) << "colour image and mask";
    EXPECT_EQ(header.biBitCount, 32);
    const std::size_t colour = 32 * 32 * 4;
    // One bit per pixel: 32 pixels are 4 bytes a row, already a whole DWORD, so 32 rows take 128
    // bytes without padding.
    const std::size_t mask = 32 * 4;
    ASSERT_EQ(image.size(), sizeof header + colour + mask);
    bool any_transparent = false;
    for (std::size_t i = 0; i < 32 * 32; ++i) {
        ASSERT_EQ(image[sizeof header + 4 * i + 3], 0) << "alpha of pixel " << i;
    }
    // A set bit in the mask lets the background through, so one byte other than zero is enough to
    // show that the icon is not a full square.
    for (std::size_t i = 0; i < mask; ++i) {
        any_transparent = any_transparent || image[sizeof header + colour + i] != 0;
    }
    EXPECT_TRUE(any_transparent) << "the mask makes the corners transparent";
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), nullptr);
}

TEST(Resources, ManifestBindsCommonControls6AsInvokerWithoutResolutionAwareness) {
    const std::string manifest(resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)));
    ASSERT_FALSE(manifest.empty());
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                             "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"",
                             "language=\"*\"", "level=\"asInvoker\"", "uiAccess=\"false\""}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
    EXPECT_EQ(manifest.find("dpiAwareness"), std::string::npos);
    EXPECT_TRUE(resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)).empty()) << "no version";
}

TEST(Title, ComesFromTheProgramFileName) {
    using forms::win32::title_for_module_path;
    struct Case {
        std::u16string_view path;
        std::u16string_view title;
    };
    // The folder goes first, then everything from the first dot of the file name: "Tool.new.exe"
    // gives "Tool", ".hidden.exe" gives nothing, and the dot in "a.b" does not count. The first
    // letter stays as it is and the rest become small, so "qUANTORA" gives "quantora", not
    // "Quantora".
    const Case cases[] = {
        {u"C:\\Programs\\SAMPLE.EXE", u"Sample"},
        {u"C:\\Programs\\Tool.new.exe", u"Tool"},
        {u"C:\\a.b\\Quantora.exe", u"Quantora"},
        {u"\\\\server\\share\\qUANTORA", u"quantora"},
        {u"C:\\\u00c9COLE\u00c7.EXE", u"\u00c9cole\u00e7"}, // beyond A to Z too
        {u"C:\\dir\\.hidden.exe", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(title_for_module_path(c.path), c.title);
    }
}

TEST_F(Window, ApplicationWindowIsAHiddenToolWindowWithoutTitle) {
    const HWND hidden = application->handle();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(GetWindowTextLengthW(hidden), 0);
    const LONG_PTR ex_style = GetWindowLongPtrW(hidden, GWL_EXSTYLE);
    EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex_style & WS_EX_NOACTIVATE);
    EXPECT_FALSE(ex_style & WS_EX_APPWINDOW);
    EXPECT_NE(GetForegroundWindow(), hidden);
}

} // namespace
} // namespace gui
