// The GTK window in-process, on an X display of its own (tools/with-xvfb.sh): the layout at
// the screen's resolution, the display's entry at its rectangle, the buttons' looks as drawn,
// and key preview through the input method, fed with GDK's own key events.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "U_principal.h"
#include "forms/form.h"
#include "forms/gtk/application.h"
#include "forms/gtk/display_entry.h"
#include "forms/gtk/typeface.h"
#include "forms/scaling.h"
#include "rtl/text.h"

namespace {

// A form that records every character its key handler sees and consumes all but "x".
constexpr std::array recorder_controls{
    forms::ControlSpec{
        forms::ControlKind::edit, u"edit", {8, 8, 200, 21}, u"", "", false, 0, u"", u""},
    forms::ControlSpec{forms::ControlKind::speed_button,
                       u"button",
                       {8, 35, 37, 22},
                       u"B",
                       "ButtonClick",
                       true,
                       0,
                       u"",
                       u""},
};
const forms::Layout recorder_layout{
    "TRecorder",
    {u"Recorder", 218, 153, true, true, true, true, {u"Tahoma", -11}, true, 96, 13},
    recorder_controls,
    "",
    "FormKeyPress",
    ""};

class Recorder : public forms::Form {
  public:
    explicit Recorder(forms::Application& application);
    forms::Edit* edit = nullptr;
    forms::SpeedButton* button = nullptr;
    std::u16string seen;
    int clicks = 0;
    void FormKeyPress(forms::Object*, char16_t& key) {
        seen += key;
        if (key != u'x') {
            key = 0;
        }
    }
    void ButtonClick(forms::Object*) { ++clicks; }
};

using Published = forms::Published<Recorder>;
const std::array<Published::Method, 2> recorder_methods{{
    {"FormKeyPress", &Recorder::FormKeyPress},
    {"ButtonClick", &Recorder::ButtonClick},
}};
const std::array<Published::Field, 2> recorder_fields{{
    {u"edit", &Recorder::edit},
    {u"button", &Recorder::button},
}};

Recorder::Recorder(forms::Application& application) : Form(application, recorder_layout) {
    load_layout(*this, Published{recorder_methods, recorder_fields});
}

void settle() {
    for (int round = 0; round < 50; ++round) {
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
        g_usleep(2000);
    }
}

int argc = 1;
char program[] = "quantora";
char* arguments[] = {program, nullptr};
char** argv = arguments;

// One application with one form's window, shown.
template <class F> struct Shown {
    forms::gtk::Application application{argc, argv};
    F& form = application.model().CreateForm<F>();
    forms::gtk::FormWindow& window = *application.main_window();
    Shown() {
        window.show();
        settle();
    }
};

GdkEvent* key_event(GtkWidget* widget, GdkEventType type, guint keyval, guint state) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = state;
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                          keyval, &keys, &count) &&
        count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    gdk_event_set_device(
        event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    return event;
}

// Presses and releases the key, as the keyboard does, through the window's own handlers.
void press(GtkWidget* window, guint keyval, guint state = 0) {
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = key_event(window, type, keyval, state);
        gtk_widget_event(window, event);
        gdk_event_free(event);
    }
}

std::string entry_text(GtkWidget* entry) {
    return gtk_entry_get_text(GTK_ENTRY(entry));
}

TEST(LinuxWindow, AtEachResolutionTheLayoutIsScaledByTheHeightOfZero) {
    // Tahoma's "0" at the font height of each resolution, as the layout's system measures it.
    const struct {
        int ppi;
        int text_height;
    } cases[] = {{96, 13}, {120, 17}, {144, 19}};
    for (const auto& c : cases) {
        g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", c.ppi * 1024, nullptr);
        Shown<TQuantora> shown;
        GtkAllocation area{};
        gtk_widget_get_allocation(shown.window.area(), &area);
        EXPECT_EQ(area.width, forms::scale_rounded(218, c.text_height, 13)) << c.ppi;
        EXPECT_EQ(area.height, forms::scale_rounded(153, c.text_height, 13)) << c.ppi;
        // The entry exactly at the display's rectangle, its height the font's own plus the
        // frame.
        GtkAllocation entry{};
        gtk_widget_get_allocation(shown.window.entry(), &entry);
        const forms::Bounds display = shown.form.edtvalor->bounds();
        EXPECT_EQ(entry.x, display.left) << c.ppi;
        EXPECT_EQ(entry.y, display.top) << c.ppi;
        EXPECT_EQ(entry.width, display.width) << c.ppi;
        EXPECT_EQ(entry.height, c.text_height + 8) << c.ppi;
        if (c.ppi == 96) {
            EXPECT_EQ(entry.x, 8);
            EXPECT_EQ(entry.y, 8);
            EXPECT_EQ(entry.width, 200);
            EXPECT_EQ(entry.height, 21);
            EXPECT_EQ(shown.form.Sbt0->bounds().width, 77);
        }
        // The toplevel's client area is the area's.
        GtkAllocation top{};
        gtk_widget_get_allocation(GTK_WIDGET(shown.window.window()), &top);
        EXPECT_EQ(top.width, area.width) << c.ppi;
        EXPECT_EQ(top.height, area.height) << c.ppi;
    }
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", 96 * 1024, nullptr);
}

// The area drawn into an image, as the screen shows it.
struct Picture {
    explicit Picture(GtkWidget* area) {
        surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, gtk_widget_get_allocated_width(area),
                                       gtk_widget_get_allocated_height(area));
        cairo_t* cr = cairo_create(surface);
        gtk_widget_draw(area, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    ~Picture() { cairo_surface_destroy(surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    std::uint32_t at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
        return row[x] & 0xFFFFFF;
    }
    cairo_surface_t* surface;
};

void pointer(GtkWidget* area, GdkEventType type, int x, int y) {
    GdkEvent* event = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        event->motion.x = x;
        event->motion.y = y;
    } else if (type == GDK_LEAVE_NOTIFY) {
        event->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        event->crossing.x = x;
        event->crossing.y = y;
    } else {
        event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
    }
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(area, event);
    gdk_event_free(event);
}

TEST(LinuxWindow, AButtonIsDrawnRaisedHotUnderThePointerAndPressedWhileHeld) {
    Shown<Recorder> shown;
    GtkWidget* area = shown.window.area();
    // Button "B" at 8, 35, 37 x 22: its outer bevel's corners, and inside the bevel where
    // the hot frame goes.
    const std::uint32_t face = Picture(area).at(30, 40);
    const auto looks = [&] {
        const Picture picture(area);
        return std::array{picture.at(8, 35), picture.at(44, 56), picture.at(10, 37)};
    };
    const auto normal = looks();
    EXPECT_EQ(normal[0], 0xFFFFFFu) << "light top left";
    EXPECT_NE(normal[1], face) << "dark bottom right";
    EXPECT_EQ(normal[2], face);

    pointer(area, GDK_MOTION_NOTIFY, 20, 45);
    const auto hot = looks();
    EXPECT_EQ(hot[0], normal[0]);
    EXPECT_NE(hot[2], face) << "the hot frame";

    pointer(area, GDK_BUTTON_PRESS, 20, 45);
    const auto pressed = looks();
    EXPECT_NE(pressed[0], 0xFFFFFFu) << "dark all round";
    EXPECT_EQ(pressed[0], pressed[1]);
    pointer(area, GDK_MOTION_NOTIFY, 100, 100);
    EXPECT_EQ(looks(), normal) << "held off the button: neither pressed nor hot";
    pointer(area, GDK_MOTION_NOTIFY, 20, 45);
    pointer(area, GDK_BUTTON_RELEASE, 20, 45);
    EXPECT_EQ(shown.form.clicks, 1);
    EXPECT_EQ(looks(), hot);
    pointer(area, GDK_LEAVE_NOTIFY, -1, -1);
    EXPECT_EQ(looks(), normal) << "hover clears when the pointer leaves";

    // Released elsewhere, no click.
    pointer(area, GDK_BUTTON_PRESS, 20, 45);
    pointer(area, GDK_BUTTON_RELEASE, 100, 100);
    EXPECT_EQ(shown.form.clicks, 1);
}

TEST(LinuxWindow, TheFormSeesEveryCharacterFirstAndWhatItConsumesNeverReachesTheEntry) {
    Shown<Recorder> shown;
    GtkWidget* window = GTK_WIDGET(shown.window.window());
    GtkWidget* entry = shown.window.entry();
    const struct {
        bool in_entry;
        std::vector<std::pair<guint, guint>> keys; // key value, modifiers
        std::u16string seen;
        std::string entry;
    } cases[] = {
        {false, {{GDK_KEY_1, 0}, {GDK_KEY_plus, 0}, {GDK_KEY_x, 0}}, u"1+x", ""},
        {true, {{GDK_KEY_1, 0}, {GDK_KEY_x, 0}, {GDK_KEY_2, 0}, {GDK_KEY_x, 0}}, u"1x2x", "xx"},
        // Keys that commit no text make Win32's control characters.
        {true,
         {{GDK_KEY_Return, 0},
          {GDK_KEY_BackSpace, 0},
          {GDK_KEY_Escape, 0},
          {GDK_KEY_c, GDK_CONTROL_MASK},
          {GDK_KEY_v, GDK_CONTROL_MASK}},
         u"\r\b\x1b\x03\x16",
         ""},
        // A dead key composes with the next: one character, as produced.
        {true, {{GDK_KEY_dead_acute, 0}, {GDK_KEY_e, 0}}, u"\u00e9", ""},
        {false, {{GDK_KEY_dead_circumflex, 0}, {GDK_KEY_a, 0}}, u"\u00e2", ""},
        // Tab moves no focus into the display, and makes no character; Alt makes none.
        {false, {{GDK_KEY_Tab, 0}, {GDK_KEY_x, GDK_MOD1_MASK}}, u"", ""},
        // Keys of the keypad, by the character they produce.
        {false,
         {{GDK_KEY_KP_1, GDK_MOD2_MASK},
          {GDK_KEY_KP_Decimal, GDK_MOD2_MASK},
          {GDK_KEY_KP_Add, 0},
          {GDK_KEY_KP_Enter, 0}},
         u"1.+\r",
         ""},
    };
    for (const auto& c : cases) {
        shown.form.seen.clear();
        gtk_entry_set_text(GTK_ENTRY(entry), "");
        gtk_window_set_focus(GTK_WINDOW(window), c.in_entry ? entry : nullptr);
        for (const auto& [keyval, state] : c.keys) {
            press(window, keyval, state);
        }
        settle();
        EXPECT_EQ(rtl::to_utf8(shown.form.seen), rtl::to_utf8(c.seen)) << rtl::to_utf8(c.seen);
        EXPECT_EQ(entry_text(entry), c.entry) << rtl::to_utf8(c.seen);
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), c.in_entry ? entry : nullptr)
            << rtl::to_utf8(c.seen);
    }
}

TEST(LinuxWindow, TheCalculatorComputesFromKeysAndTheClipboardKeysReachTheDisplay) {
    Shown<TQuantora> shown;
    GtkWidget* window = GTK_WIDGET(shown.window.window());
    GtkWidget* entry = shown.window.entry();
    for (const guint key : {guint{GDK_KEY_1}, guint{GDK_KEY_2}, guint{GDK_KEY_plus},
                            guint{GDK_KEY_3}, guint{GDK_KEY_Return}}) {
        press(window, key);
    }
    EXPECT_EQ(entry_text(entry), "15");
    press(window, GDK_KEY_Insert, GDK_CONTROL_MASK);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gchar* copied = gtk_clipboard_wait_for_text(clipboard);
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied, "15");
    g_free(copied);
    gtk_clipboard_set_text(clipboard, "42\nrest", -1);
    press(window, GDK_KEY_Insert, GDK_SHIFT_MASK);
    // The paste lands once the main loop has run the clipboard's answer.
    settle();
    EXPECT_EQ(entry_text(entry), "42");
}

TEST(LinuxWindow, TheDisplayHoldsAnyTextWholeAndLaysOutAWindowOfIt) {
    Shown<TQuantora> shown;
    GtkWidget* window = GTK_WIDGET(shown.window.window());
    GtkEntry* entry = GTK_ENTRY(shown.window.entry());
    const auto whole = [&] { return std::string(forms::gtk::display_text(entry)); };
    const auto laid_out = [&] { return std::string(gtk_entry_get_text(entry)); };
    // Beyond what GTK's own entry buffer keeps (65535 bytes), in characters of several bytes.
    const std::size_t length = 70000;
    std::u16string digits(length, u'7');
    digits[0] = u'1';
    digits[length / 2] = u'\u00e9';
    digits[length - 1] = u'\u20ac';
    shown.form.edtvalor->set_text(digits);
    EXPECT_EQ(g_utf8_strlen(whole().c_str(), -1), glong{length});
    // The entry lays out only the end, where the caret is.
    EXPECT_LE(g_utf8_strlen(laid_out().c_str(), -1), 2048);
    EXPECT_EQ(laid_out(), whole().substr(whole().size() - laid_out().size()));
    // Typed digits append to it.
    shown.form.edtvalor->set_text(std::u16string(length, u'7'));
    press(window, GDK_KEY_8);
    EXPECT_EQ(whole().size(), length + 1);
    EXPECT_EQ(whole().back(), '8');
    EXPECT_EQ(laid_out().back(), '8');
    EXPECT_EQ(shown.form.edtvalor->text().size(), length + 1);

    // What the user selects in the window is a run of the whole text: all of it by the
    // window's ends, which stand for the text's; copied, cut and read by assistive technology
    // whole.
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
    EXPECT_EQ(shown.form.edtvalor->selection(), (forms::Selection{0, length + 1}));
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    g_signal_emit_by_name(entry, "copy-clipboard");
    gchar* copied = gtk_clipboard_wait_for_text(clipboard);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::string(copied), whole());
    g_free(copied);
    AtkText* text = ATK_TEXT(gtk_widget_get_accessible(GTK_WIDGET(entry)));
    EXPECT_EQ(atk_text_get_character_count(text), static_cast<gint>(length + 1));
    gchar* heard = atk_text_get_text(text, 0, -1);
    EXPECT_EQ(std::string(heard), whole());
    g_free(heard);
    EXPECT_EQ(atk_text_get_caret_offset(text), static_cast<gint>(length + 1));
    // Home moves the window to the text's start; a run selected there is the text's.
    gtk_widget_grab_focus(GTK_WIDGET(entry));
    press(window, GDK_KEY_Home);
    press(window, GDK_KEY_Right, GDK_SHIFT_MASK);
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    EXPECT_EQ(shown.form.edtvalor->selection(), (forms::Selection{0, 1}));
    EXPECT_EQ(laid_out().substr(0, 3), "777");
    EXPECT_EQ(atk_text_get_caret_offset(text), 1);
    g_signal_emit_by_name(entry, "cut-clipboard");
    EXPECT_EQ(whole().size(), length);
    EXPECT_EQ(shown.form.edtvalor->text().size(), length);
    // A digit typed after that edit goes after the text that the user left.
    press(window, GDK_KEY_9);
    EXPECT_EQ(whole(), std::string(length - 1, '7') + "89");
    EXPECT_EQ(rtl::to_utf8(shown.form.edtvalor->text()), whole());
    // Backspace takes the last character alone, of several bytes too.
    press(window, GDK_KEY_BackSpace);
    EXPECT_EQ(whole(), std::string(length - 1, '7') + "8");
    shown.form.edtvalor->append_text(u"\u00e9\u20ac");
    press(window, GDK_KEY_BackSpace);
    EXPECT_EQ(whole(), std::string(length - 1, '7') + "8\u00e9");
    EXPECT_EQ(rtl::to_utf8(shown.form.edtvalor->text()), whole());
    EXPECT_EQ(laid_out(), whole().substr(whole().size() - laid_out().size()));
    // Back to a short text: the entry sees all of it again.
    shown.form.edtvalor->set_text(u"42");
    EXPECT_EQ(laid_out(), "42");

    // And the selection is counted in UTF-16 units over a character beyond U+FFFF.
    shown.form.edtvalor->set_text(u"1\U0001D7CE2");
    shown.form.edtvalor->select(3, 1);
    gint start = 0;
    gint end = 0;
    gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(shown.form.edtvalor->selection(), (forms::Selection{3, 1}));
}

TEST(LinuxWindow, TheLayoutsFaceIsUsedWhereInstalledElseTheThemes) {
    GtkWidget* widget = gtk_label_new("");
    g_object_ref_sink(widget);
    gchar* theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &theme, nullptr);
    PangoFontDescription* description = pango_font_description_from_string(theme);
    const std::string theme_family = pango_font_description_get_family(description);
    pango_font_description_free(description);
    g_free(theme);
    EXPECT_EQ(forms::gtk::Typeface(widget, "Tahoma", 11).family(), "Tahoma")
        << "fonts-wine's Tahoma, found through fontconfig";
    EXPECT_EQ(forms::gtk::Typeface(widget, "No Such Face Anywhere", 11).family(), theme_family);
    g_object_unref(widget);
}

} // namespace

int main(int count, char** values) {
    testing::InitGoogleTest(&count, values);
    // The input method of GTK's own, whatever the desktop's: dead keys compose in it.
    g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
    forms::gtk::add_application_fonts();
    if (!gtk_init_check(&count, &values)) {
        std::fprintf(stderr, "no X display: run under tools/with-xvfb.sh\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}

TEST(LinuxWindow, TheWindowManagerGetsTheIconAndTheFrameIsDrawn) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 16 * 16; ++i) {
        rgba.insert(rgba.end(), {0x12, 0x34, 0x56, 0xFF});
    }
    const forms::gtk::IconImage icon[] = {{16, rgba.data()}};
    forms::gtk::Application application{argc, argv, icon};
    application.model().CreateForm<Recorder>();
    forms::gtk::FormWindow& window = *application.main_window();
    window.show();
    settle();

    EXPECT_EQ(Picture(window.area()).at(8, 35), 0xFFFFFFu) << "the keypad is drawn";
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    ASSERT_TRUE(gdk_property_get(gtk_widget_get_window(GTK_WIDGET(window.window())),
                                 gdk_atom_intern_static_string("_NET_WM_ICON"),
                                 gdk_atom_intern_static_string("CARDINAL"), 0, G_MAXLONG, FALSE,
                                 &type, &format, &length, &data));
    // Width, height, then the pixels as ARGB, each in a long.
    const auto* values = reinterpret_cast<const long*>(data);
    const auto count = static_cast<std::size_t>(length) / sizeof(long);
    ASSERT_EQ(count, 2u + 16u * 16u);
    EXPECT_EQ(values[0], 16);
    EXPECT_EQ(values[1], 16);
    EXPECT_EQ(static_cast<unsigned long>(values[2 + 5 * 16 + 7]) & 0xFFFFFFFFul, 0xFF123456ul);
    g_free(data);
}
