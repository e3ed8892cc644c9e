// The real window at another resolution (the prefix's LogPixels, set for this process by
// with_dpi.sh): font height, text height and every control scaled by the edge rule. And the
// window moved to a monitor of another resolution: Wine never says so, so the tests send the
// system's messages themselves; the window must then be as one started at that resolution
// (the references that gui.dpi120 and gui.dpi144 save), and as it was once back.
#include <oleacc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui_support.h"

namespace gui {
namespace {

struct Placement {
    int left, top, width, height;
};

// The layout at 96 pixels per inch, in creation order; the display last.
const Placement layout[] = {
    {8, 35, 37, 22},  {48, 35, 37, 22},  {89, 35, 37, 22},   {128, 35, 37, 22},  {169, 35, 37, 22},
    {8, 65, 37, 22},  {48, 65, 37, 22},  {89, 65, 37, 22},   {128, 65, 37, 22},  {169, 65, 37, 22},
    {8, 93, 37, 22},  {48, 93, 37, 22},  {89, 93, 37, 22},   {128, 93, 37, 22},  {169, 93, 37, 22},
    {8, 121, 77, 22}, {89, 121, 37, 22}, {128, 121, 37, 22}, {169, 121, 37, 22}, {8, 8, 200, 21},
};

// Nearest whole number of v * t / 13; with 13 odd no product lies half-way.
int scaled(int v, int t) {
    return static_cast<int>(std::lround(static_cast<double>(v) * t / 13.0));
}

using Dpi = Window;

TEST_F(Dpi, ScalesTheFontAndEveryControl) {
    const char* wanted = std::getenv("QUANTORA_EXPECTED_DPI");
    ASSERT_NE(wanted, nullptr) << "run through with_dpi.sh";
    const int dpi = std::atoi(wanted);
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), dpi);
    EXPECT_EQ(main->pixels_per_inch(), dpi);

    // -11 at 96 is -14 at 120 and -16 at 144 (-16.5, half to even).
    LOGFONTW font{};
    GetObjectW(main->font(), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, dpi == 120 ? -14 : dpi == 144 ? -16 : 0);

    const HGDIOBJ previous = SelectObject(screen, main->font());
    SIZE zero{};
    GetTextExtentPoint32W(screen, L"0", 1, &zero);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    const int t = zero.cy;
    EXPECT_EQ(main->text_height(), t);
    ASSERT_GT(t, 13) << "nothing to scale at this resolution";

    RECT client{};
    GetClientRect(form(), &client);
    EXPECT_EQ(client.right, scaled(218, t));
    EXPECT_EQ(client.bottom, scaled(153, t));

    const auto controls = Quantora->controls();
    ASSERT_EQ(controls.size(), std::size(layout));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Placement& s = layout[i];
        const forms::Bounds& b = controls[i]->bounds();
        EXPECT_EQ(b.left, scaled(s.left, t)) << i;
        EXPECT_EQ(b.top, scaled(s.top, t)) << i;
        EXPECT_EQ(b.left + b.width, scaled(s.left + s.width, t)) << i;
        if (i + 1 < controls.size()) {
            EXPECT_EQ(b.top + b.height, scaled(s.top + s.height, t)) << i;
        }
    }
    // The display's height follows its font.
    RECT r{};
    GetWindowRect(display(), &r);
    MapWindowPoints(nullptr, form(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, scaled(8, t));
    EXPECT_EQ(r.top, scaled(8, t));
    EXPECT_EQ(r.right, scaled(208, t));
    EXPECT_EQ(r.bottom - r.top, metrics.tmHeight + 8);

    // The scaled window works as the unscaled one: a click lands on the scaled button.
    post_click(*Quantora->Sbt9);
    post_click(*Quantora->Sbt8);
    settle();
    EXPECT_EQ(display_text(), u"98");
}

// What a window laid out at a resolution looks like: the font, the client area, where every
// control is (in the model, the display's own window, and as assistive technology reads
// it), and the client area's pixels.
struct LaidOut {
    int ppi = 0;
    int font_height = 0;         // of the window's font
    int display_font_height = 0; // of the font that the display draws in
    int client_width = 0;
    int client_height = 0;
    std::vector<int> places; // left, top, right, bottom in client coordinates, four per place
    std::vector<DWORD> pixels;

    // Flat, for a file: the numbers, then the pixels.
    std::vector<std::int32_t> numbers() const {
        std::vector<std::int32_t> n{
            ppi,          font_height,   display_font_height,
            client_width, client_height, static_cast<std::int32_t>(places.size())};
        n.insert(n.end(), places.begin(), places.end());
        n.push_back(static_cast<std::int32_t>(pixels.size()));
        for (const DWORD p : pixels) {
            n.push_back(static_cast<std::int32_t>(p));
        }
        return n;
    }
};

int height_of(HFONT font) {
    LOGFONTW f{};
    return font && GetObjectW(font, sizeof f, &f) ? f.lfHeight : 0;
}

std::string reference_path(int ppi) {
    const char* folder = std::getenv("QUANTORA_DPI_REFERENCES");
    return std::string(folder ? folder : ".") + "\\started-at-" + std::to_string(ppi) + ".bin";
}

void save(const LaidOut& laid_out) {
    const std::vector<std::int32_t> n = laid_out.numbers();
    std::ofstream out(reference_path(laid_out.ppi), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(n.data()),
              static_cast<std::streamsize>(n.size() * sizeof n[0]));
    ASSERT_TRUE(out.good()) << reference_path(laid_out.ppi);
}

// The reference of a window started at that resolution; empty when there is none.
std::vector<std::int32_t> load(int ppi) {
    std::ifstream in(reference_path(ppi), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int32_t> n(bytes.size() / sizeof(std::int32_t));
    std::memcpy(n.data(), bytes.data(), n.size() * sizeof n[0]);
    return n;
}

::testing::AssertionResult same(const std::vector<std::int32_t>& got,
                                const std::vector<std::int32_t>& want) {
    static const char* const names[] = {"resolution",   "font height",   "display's font height",
                                        "client width", "client height", "number of places"};
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
        if (got[i] != want[i]) {
            auto failure = ::testing::AssertionFailure();
            if (i < std::size(names)) {
                return failure << names[i] << " " << got[i] << ", not " << want[i];
            }
            const std::size_t places = static_cast<std::size_t>(want[5]);
            if (i < 6 + places) {
                const std::size_t place = (i - 6) / 4;
                return failure << (place < 20 ? "control " : "accessible child ")
                               << (place < 20 ? place : place - 20) << ": edge " << (i - 6) % 4
                               << " at " << got[i] << ", not " << want[i];
            }
            const std::size_t pixel = i - 7 - places;
            const auto width = static_cast<std::size_t>(want[3]);
            return failure << "pixel (" << pixel % width << ", " << pixel / width << ") "
                           << std::hex << got[i] << ", not " << want[i];
        }
    }
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure() << got.size() << " numbers, not " << want.size();
    }
    return ::testing::AssertionSuccess();
}

VARIANT child(LONG id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

class Resolution : public ApartmentWindow {
  protected:
    LaidOut laid_out() {
        RedrawWindow(form(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        LaidOut result;
        result.ppi = main->pixels_per_inch();
        result.font_height = height_of(main->font());
        result.display_font_height =
            height_of(reinterpret_cast<HFONT>(SendMessageW(display(), WM_GETFONT, 0, 0)));
        RECT client{};
        GetClientRect(form(), &client);
        result.client_width = client.right;
        result.client_height = client.bottom;
        auto add = [&](RECT r, bool screen) {
            if (screen) {
                MapWindowPoints(nullptr, form(), reinterpret_cast<POINT*>(&r), 2);
            }
            result.places.insert(result.places.end(), {r.left, r.top, r.right, r.bottom});
        };
        for (const auto& control : Quantora->controls()) {
            const forms::Bounds& b = control->bounds();
            add(RECT{b.left, b.top, b.left + b.width, b.top + b.height}, false);
        }
        RECT own{};
        GetWindowRect(display(), &own);
        add(own, true);
        IAccessible* object = nullptr;
        EXPECT_EQ(AccessibleObjectFromWindow(form(), static_cast<DWORD>(OBJID_CLIENT),
                                             __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&object)),
                  S_OK);
        LONG count = 0;
        if (object && object->get_accChildCount(&count) == S_OK) {
            for (LONG id = 1; id <= count; ++id) {
                LONG x = 0, y = 0, w = 0, h = 0;
                EXPECT_EQ(object->accLocation(&x, &y, &w, &h, child(id)), S_OK);
                add(RECT{x, y, x + w, y + h}, true);
            }
        }
        if (object) {
            object->Release();
        }
        result.pixels = client_pixels(form());
        return result;
    }

    // As the system moves the window onto a monitor of that resolution: it asks the window
    // for its size there, then tells it of the change with that size at the same place.
    void move_to_monitor_of(int ppi) {
        RECT outer{};
        GetWindowRect(form(), &outer);
        SIZE size{outer.right - outer.left, outer.bottom - outer.top};
        ASSERT_TRUE(SendMessageW(form(), WM_GETDPISCALEDSIZE, static_cast<WPARAM>(ppi),
                                 reinterpret_cast<LPARAM>(&size)));
        RECT suggested{outer.left, outer.top, outer.left + size.cx, outer.top + size.cy};
        SendMessageW(form(), WM_DPICHANGED, MAKEWPARAM(ppi, ppi),
                     reinterpret_cast<LPARAM>(&suggested));
        settle();
        EXPECT_EQ(main->pixels_per_inch(), ppi);
        RECT now{};
        GetWindowRect(form(), &now);
        EXPECT_EQ(now.left, suggested.left);
        EXPECT_EQ(now.top, suggested.top);
        // The size answered is the frame at that resolution around the client area there.
        RECT client{};
        GetClientRect(form(), &client);
        RECT framed = client;
        AdjustWindowRectExForDpi(&framed, static_cast<DWORD>(GetWindowLongPtrW(form(), GWL_STYLE)),
                                 FALSE, static_cast<DWORD>(GetWindowLongPtrW(form(), GWL_EXSTYLE)),
                                 static_cast<UINT>(ppi));
        EXPECT_EQ(size.cx, framed.right - framed.left);
        EXPECT_EQ(size.cy, framed.bottom - framed.top);
    }
};

int expected_dpi() {
    const char* wanted = std::getenv("QUANTORA_EXPECTED_DPI");
    return wanted ? std::atoi(wanted) : 0;
}

// In gui.dpi120 and gui.dpi144: the window as started here is the reference for the window
// that moves here from another resolution.
TEST_F(Resolution, StartedHereIsTheReference) {
    const int dpi = expected_dpi();
    ASSERT_TRUE(dpi == 120 || dpi == 144) << "run through with_dpi.sh";
    ASSERT_EQ(main->pixels_per_inch(), dpi);
    save(laid_out());
}

TEST_F(Resolution, ToAnotherAndBackIsAsStarted) {
    const LaidOut started = laid_out();
    for (const int ppi : {96, 120, 144}) {
        if (ppi == started.ppi) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "by " << ppi << " pixels per inch");
        move_to_monitor_of(ppi);
        move_to_monitor_of(started.ppi);
        EXPECT_TRUE(same(laid_out().numbers(), started.numbers()));
    }
}

// In gui.dpi_change, started at 96: at each resolution as a window started there.
TEST_F(Resolution, MovedToAnotherIsAsStartedThere) {
    ASSERT_EQ(main->pixels_per_inch(), 96);
    for (const int ppi : {120, 144}) {
        SCOPED_TRACE(testing::Message() << "at " << ppi << " pixels per inch");
        const std::vector<std::int32_t> reference = load(ppi);
        ASSERT_FALSE(reference.empty()) << "no reference: run gui.dpi" << ppi << " first";
        move_to_monitor_of(ppi);
        EXPECT_TRUE(same(laid_out().numbers(), reference));
    }
    // The window works as one started there: a click lands on the moved button.
    post_click(*Quantora->Sbt9);
    settle();
    EXPECT_EQ(display_text(), u"9");
}

} // namespace
} // namespace gui
