// What every shell's application does with its windows and its paste queue: each window's
// view hears the boxes and clicks behind the pastes, the queue hears the boxes and reports
// its failures in the error box, and at the end kept input goes before any window.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "U_principal.h"
#include "forms/shell_windows.h"
#include "support.h"

namespace {

// A window as a shell's is to the list: its form and its view.
class FakeWindow {
  public:
    explicit FakeWindow(forms::Form& form) : form_(form), view_(form) {}
    forms::Form& form() const noexcept { return form_; }
    forms::FormView& view() noexcept { return view_; }

  private:
    forms::Form& form_;
    forms::FormView view_;
};

// Boxes as a shell's are: the application hears each one come up and go.
class Boxes final : public forms::Dialogs {
  public:
    void show_message(const std::u16string&, const std::u16string& text) override {
        app->box_opened();
        shown.push_back(text);
        app->box_closed();
    }
    void show_error(const std::u16string& title, const std::u16string& text) override {
        show_message(title, text);
    }
    forms::Application* app = nullptr;
    std::vector<std::u16string> shown;
};

TEST(ShellWindows, TiesTheWindowsAndThePasteQueueToTheApplication) {
    Boxes boxes;
    forms::MemoryClipboard clipboard;
    forms::Application app{u"T", boxes, clipboard};
    boxes.app = &app;
    TQuantora& form = app.CreateForm<TQuantora>();
    forms::PasteQueue queue;
    std::vector<std::u16string> ran;
    {
        forms::ShellWindows<FakeWindow> windows{app, queue};
        EXPECT_EQ(windows.main(), nullptr);
        FakeWindow& window = windows.add(form);
        EXPECT_EQ(windows.main(), &window);
        EXPECT_EQ(window.view().paste_queue, &queue);
        app.box_opened();
        EXPECT_TRUE(window.view().input_blocked());
        app.box_closed();
        EXPECT_FALSE(window.view().input_blocked());

        // Kept input that fails: the error box, which drops what was kept behind it.
        std::uint64_t read = queue.begin([](std::optional<std::u16string>) {});
        queue.keep([] { throw std::runtime_error("The kept key failed"); });
        queue.keep([&ran] { ran.push_back(u"after the failure"); });
        queue.answer(read, std::nullopt);
        EXPECT_EQ(boxes.shown, std::vector<std::u16string>{u"The kept key failed."});
        EXPECT_TRUE(ran.empty());

        read = queue.begin([](std::optional<std::u16string>) {});
        queue.keep([&ran] { ran.push_back(u"kept at the end"); });
    }
    EXPECT_EQ(queue.kept(), 0U);
    EXPECT_FALSE(queue.on_failure);
    app.box_opened(); // no view nor the queue is joined any more
    app.box_closed();
    EXPECT_TRUE(ran.empty());
}

} // namespace
