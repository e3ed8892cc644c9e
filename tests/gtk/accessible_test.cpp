// The GTK window's accessible objects in-process (ATK, without any bus), on an X display of its
// own (tools/with-xvfb.sh): what a client holding the keypad's objects meets while the window
// lives and once it has gone. The AT-SPI view of the same objects is tests/atspi.
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "U_principal.h"
#include "forms/gtk/application.h"

namespace {

int argc = 1;
char program[] = "quantora";
char* arguments[] = {program, nullptr};
char** argv = arguments;

void settle() {
    for (int round = 0; round < 20; ++round) {
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
        g_usleep(2000);
    }
}

struct Shown {
    forms::gtk::Application application{argc, argv};
    TQuantora& form = application.model().CreateForm<TQuantora>();
    forms::gtk::FormWindow& window = *application.main_window();
    Shown() {
        window.show();
        settle();
    }
};

std::string name_of(AtkObject* object) {
    const char* name = atk_object_get_name(object);
    return name ? name : "";
}

bool has_state(AtkObject* object, AtkStateType state) {
    AtkStateSet* set = atk_object_ref_state_set(object);
    const bool has = atk_state_set_contains_state(set, state);
    g_object_unref(set);
    return has;
}

TEST(LinuxAccessible, AButtonsObjectClicksAsQueuedAndAnswersAsGoneOnceTheWindowIs) {
    auto shown = std::make_unique<Shown>();
    AtkObject* area = gtk_widget_get_accessible(shown->window.area());
    ASSERT_EQ(atk_object_get_n_accessible_children(area), 20);
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        AtkObject* child = atk_object_ref_accessible_child(area, i);
        names.push_back(name_of(child));
        g_object_unref(child);
    }
    const std::vector<std::string> reading_order{
        "Display",   "1", "2", "3", "Plus",     "Equals",      "4", "5",     "6",      "Minus",
        "Backspace", "7", "8", "9", "Multiply", "Clear entry", "0", "Comma", "Divide", "Clear"};
    EXPECT_EQ(names, reading_order);

    AtkObject* one = atk_object_ref_accessible_child(area, 1); // held as a client holds it
    ASSERT_TRUE(ATK_IS_ACTION(one));
    EXPECT_STREQ(atk_action_get_keybinding(ATK_ACTION(one), 0), "1");
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(one), 0));
    // Queued as a mouse click is: it runs from the main loop, not inside the caller.
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(shown->window.entry())), "0");
    settle();
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(shown->window.entry())), "1");

    shown.reset();
    settle();
    EXPECT_TRUE(has_state(one, ATK_STATE_DEFUNCT));
    EXPECT_FALSE(has_state(one, ATK_STATE_SENSITIVE));
    EXPECT_FALSE(atk_action_do_action(ATK_ACTION(one), 0));
    EXPECT_EQ(atk_object_get_index_in_parent(one), -1);
    gint x = 0;
    gint y = 0;
    gint width = 0;
    gint height = 0;
    atk_component_get_extents(ATK_COMPONENT(one), &x, &y, &width, &height, ATK_XY_SCREEN);
    EXPECT_EQ(width, G_MININT);
    g_object_unref(one);
}

} // namespace

int main(int count, char** values) {
    testing::InitGoogleTest(&count, values);
    if (!gtk_init_check(&count, &values)) {
        std::fprintf(stderr, "no X display: run under tools/with-xvfb.sh\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
