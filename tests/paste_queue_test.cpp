// A paste whose clipboard answers later: the input typed meanwhile is kept and runs after
// the paste, in order, as if typed after it; an owner that does not answer is given up; a
// box drops what is still kept. Driven as a shell drives it, on the calculator itself.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "U_principal.h"
#include "forms/form_view.h"
#include "forms/paste_queue.h"
#include "script.h"
#include "support.h"

namespace {

using forms::KeyTarget;
using forms::PasteQueue;

// A clipboard owned by another program: every paste is a read that the test answers.
class LateClipboard final : public forms::Clipboard {
  public:
    explicit LateClipboard(PasteQueue& queue) : queue_(queue) {}
    std::optional<std::u16string> text() override { return std::nullopt; }
    void set_text(std::u16string_view) override {}
    void read_for_paste(TextHandler paste) override { reads.push_back(queue_.begin(paste)); }
    std::vector<std::uint64_t> reads;

  private:
    PasteQueue& queue_;
};

// Boxes as a shell's: a box that opens drops the kept input.
class Boxes final : public forms::Dialogs {
  public:
    explicit Boxes(PasteQueue& queue) : queue_(queue) {}
    void show_message(const std::u16string&, const std::u16string& text) override {
        queue_.drop_kept();
        shown.push_back(text);
    }
    void show_error(const std::u16string& title, const std::u16string& text) override {
        show_message(title, text);
    }
    std::vector<std::u16string> shown;

  private:
    PasteQueue& queue_;
};

struct LatePaste : ::testing::Test {
    PasteQueue queue;
    LateClipboard clipboard{queue};
    Boxes boxes{queue};
    forms::Application app{u"T", boxes, clipboard};
    TQuantora& form = app.CreateForm<TQuantora>();
    forms::FormView view{form};

    void SetUp() override {
        queue.on_failure = [this](std::exception_ptr failure) { app.ShowException(failure); };
    }
    // Typed keys, each kept while it must wait, as a shell's key handler does.
    void type(std::u16string_view keys) {
        for (const char16_t key : keys) {
            if (!queue.keep([this, key] { view.character(key, KeyTarget::form); })) {
                view.character(key, KeyTarget::form);
            }
        }
    }
    std::u16string display() const { return form.edtvalor->text(); }
};

TEST_F(LatePaste, KeysTypedWhileThePasteWaitsRunAfterIt) {
    const struct {
        const char* how;
        bool answered;    // the owner answers (else the read is given up)
        bool late_answer; // the owner answers after being given up
        const char16_t* shown;
    } cases[] = {
        {"answered", true, false, u"42"},
        {"given up", false, false, u"2"},
        {"answered after being given up", false, true, u"2"},
    };
    for (const auto& c : cases) {
        form.edtvalor->set_text(u"0");
        type(u"\x16+2=");
        ASSERT_EQ(clipboard.reads.size(), 1u) << c.how;
        EXPECT_TRUE(queue.waiting()) << c.how;
        EXPECT_EQ(display(), u"0") << c.how << ": nothing runs before the paste";
        const std::uint64_t read = clipboard.reads.back();
        if (c.answered) {
            queue.answer(read, u"40");
        } else {
            queue.give_up(read);
            if (c.late_answer) {
                queue.answer(read, u"40");
            }
        }
        EXPECT_FALSE(queue.waiting()) << c.how;
        EXPECT_EQ(display(), c.shown) << c.how;
        EXPECT_TRUE(boxes.shown.empty()) << c.how;
        clipboard.reads.clear();
    }
}

// A kept Ctrl+V is a paste of its own: what follows it waits for that one.
TEST_F(LatePaste, AKeptPasteHoldsBackWhatFollowsIt) {
    type(u"\x16*\x16=");
    ASSERT_EQ(clipboard.reads.size(), 1u);
    queue.answer(clipboard.reads[0], u"6");
    ASSERT_EQ(clipboard.reads.size(), 2u);
    EXPECT_TRUE(queue.waiting());
    EXPECT_EQ(display(), u"6");
    type(u"+1=");                           // typed while the second one waits
    queue.answer(clipboard.reads[0], u"9"); // the first read again: ignored
    EXPECT_EQ(display(), u"6");
    queue.answer(clipboard.reads[1], u"7");
    EXPECT_EQ(display(), u"43");
    EXPECT_FALSE(queue.waiting());
}

// A box that comes up on kept input drops the rest, as input typed while it is up is.
TEST_F(LatePaste, ABoxDropsTheInputStillKept) {
    type(u"\x16+2=");
    queue.answer(clipboard.reads.back(), u"abc");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(queue.kept(), 0u);
    EXPECT_EQ(display(), u"abc");
    type(u"5");
    EXPECT_EQ(display(), u"abc5"); // taken again at once
}

// A paste that fails goes to the error box, which drops the keys kept behind it.
TEST_F(LatePaste, AFailingPasteShowsTheErrorBox) {
    const std::uint64_t read = queue.begin([](std::optional<std::u16string>) {
        throw std::runtime_error("The clipboard could not be read");
    });
    type(u"7");
    queue.answer(read, u"1");
    EXPECT_EQ(boxes.shown, std::vector<std::u16string>{u"The clipboard could not be read."});
    EXPECT_EQ(display(), u"0");
}

// A read whose answer could not be taken: the error box for the pending read only, nothing
// pasted, and the keys kept behind it dropped by the box.
TEST_F(LatePaste, AFailedReadShowsTheErrorBoxAndPastesNothing) {
    const auto failure = std::make_exception_ptr(std::runtime_error("No room for the text"));
    type(u"\x16");
    type(u"\x16"); // a second paste of its own, kept behind the first
    ASSERT_EQ(clipboard.reads.size(), 1u);
    type(u"7");
    queue.answer(clipboard.reads[0] + 1, std::nullopt, failure); // no such read: ignored
    EXPECT_TRUE(boxes.shown.empty());
    queue.answer(clipboard.reads[0], u"12", failure);
    EXPECT_EQ(boxes.shown, std::vector<std::u16string>{u"No room for the text."});
    EXPECT_EQ(display(), u"0");
    EXPECT_FALSE(queue.waiting());
    EXPECT_EQ(clipboard.reads.size(), 1u);
}

} // namespace
