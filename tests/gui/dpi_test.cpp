// The real window at another resolution (the prefix's LogPixels, set for this process by
// with_dpi.sh): font height, text height and every control scaled by the edge rule.
#include <cmath>
#include <cstdlib>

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

} // namespace
} // namespace gui
