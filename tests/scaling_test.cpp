// The rule that lays a form out at a resolution, and the centring of its window.
#include <gtest/gtest.h>

#include <array>

#include "forms/scaling.h"

namespace {

TEST(Scaling, RoundsAndKeepsEdgesTogether) {
    using forms::scaled_bounds;
    using forms::scaled_font_height;
    EXPECT_EQ(scaled_font_height(-11, 96, 96), -11);
    EXPECT_EQ(scaled_font_height(-11, 120, 96), -14); // -13.75
    EXPECT_EQ(scaled_font_height(-11, 144, 96), -16); // -16.5: half to even
    EXPECT_EQ(scaled_font_height(-11, 192, 96), -22);

    struct Case {
        forms::Bounds in;
        int t;
        forms::Bounds out;
    };
    const Case cases[] = {
        {{8, 35, 37, 22}, 13, {8, 35, 37, 22}},
        {{8, 35, 37, 22}, 16, {10, 43, 45, 27}}, // 9.85, 43.08; right 55.38, bottom 70.15
        {{48, 35, 37, 22}, 16, {59, 43, 46, 27}},
        {{8, 121, 77, 22}, 19, {12, 177, 112, 32}},
        {{89, 121, 37, 22}, 19, {130, 177, 54, 32}},
    };
    for (const Case& c : cases) {
        const forms::Bounds b = scaled_bounds(c.in, c.t, 13);
        EXPECT_EQ(b.left, c.out.left) << c.in.left << "," << c.in.top << " at " << c.t;
        EXPECT_EQ(b.top, c.out.top) << c.in.left << "," << c.in.top << " at " << c.t;
        EXPECT_EQ(b.width, c.out.width) << c.in.left << "," << c.in.top << " at " << c.t;
        EXPECT_EQ(b.height, c.out.height) << c.in.left << "," << c.in.top << " at " << c.t;
    }
    // Buttons that met at 37 + 3 still meet after scaling: the right edge of one is the
    // same rounded product whatever the other's left.
    const forms::Bounds a = scaled_bounds({8, 35, 37, 22}, 17, 13);
    const forms::Bounds b = scaled_bounds({45, 35, 37, 22}, 17, 13);
    EXPECT_EQ(a.left + a.width, b.left);
}

TEST(Scaling, CentresOnTheVirtualDesktopAndClamps) {
    using forms::centred_position;
    struct Case {
        int left, top, width, height, w, h, x, y;
    };
    const Case cases[] = {
        {0, 0, 1280, 1024, 224, 178, 528, 423},
        {0, 0, 1280, 1024, 225, 179, 528, 423},      // div drops the fraction
        {-1280, 0, 2560, 1024, 224, 178, -112, 423}, // two monitors: straddles the seam
        {0, -200, 800, 100, 224, 178, 288, -200},    // taller than the desktop: top edge
        {100, 50, 200, 100, 224, 178, 100, 50},      // larger than the desktop: top left
    };
    for (const Case& c : cases) {
        const auto p = centred_position(c.left, c.top, c.width, c.height, c.w, c.h);
        EXPECT_EQ(p.x, c.x) << c.left << " " << c.width << " " << c.w;
        EXPECT_EQ(p.y, c.y) << c.top << " " << c.height << " " << c.h;
    }
}

// Two buttons that meet and an edit box above them, as a layout at 96 pixels per inch with a
// text height of 13.
const forms::ControlSpec controls[] = {
    {forms::ControlKind::edit, u"display", {8, 8, 200, 21}, u"0", {}, false, 0, {}, {}},
    {forms::ControlKind::speed_button, u"one", {8, 35, 37, 22}, u"1", {}, true, 0, {}, {}},
    {forms::ControlKind::speed_button, u"two", {45, 35, 37, 22}, u"2", {}, true, 0, {}, {}},
};
const forms::Layout layout{
    "TEST",   {u"Test", 218, 153, true, true, true, true, {u"Tahoma", -11}, true, 96, 13},
    controls, {},
    {},       {}};

TEST(Scaling, LaysTheFormOutFromTheLayoutAtEachTextHeight) {
    struct Case {
        int t;
        int edit_height;
        int client_width, client_height;
        std::array<forms::Bounds, 3> bounds;
    };
    const Case cases[] = {
        // At the layout's own text height the layout stands, the edit box's height too.
        {13, 99, 218, 153, {{{8, 8, 200, 21}, {8, 35, 37, 22}, {45, 35, 37, 22}}}},
        // 218 * 16 / 13 = 268.3, 153 * 16 / 13 = 188.3; the edit box takes its own height (the
        // edge rule would give it 26).
        {16, 27, 268, 188, {{{10, 10, 246, 27}, {10, 43, 45, 27}, {55, 43, 46, 27}}}},
        {19, 27, 319, 224, {{{12, 12, 292, 27}, {12, 51, 54, 32}, {66, 51, 54, 32}}}},
    };
    for (const Case& c : cases) {
        const forms::ScaledLayout scaled = forms::scaled_layout(layout, c.t, c.edit_height);
        EXPECT_EQ(scaled.client_width, c.client_width) << c.t;
        EXPECT_EQ(scaled.client_height, c.client_height) << c.t;
        ASSERT_EQ(scaled.controls.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const forms::Bounds& b = scaled.controls[i];
            const forms::Bounds& want = c.bounds[i];
            EXPECT_EQ(b.left, want.left) << c.t << " " << i;
            EXPECT_EQ(b.top, want.top) << c.t << " " << i;
            EXPECT_EQ(b.width, want.width) << c.t << " " << i;
            EXPECT_EQ(b.height, want.height) << c.t << " " << i;
        }
    }
}

} // namespace
