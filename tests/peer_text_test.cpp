// The cached text of a native edit box's peer, against a fake box: read again only after
// changes by other hands, our own writes no news, and a throw leaving cache and box agreeing.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "forms/peer_text.h"

namespace {

using forms::PeerText;
using forms::Selection;

// A box that notifies every change of its text, as an edit box does, and, like a box that
// also notifies without a change, keeps a revision.
struct FakeBox final : forms::NativeText {
    std::u16string held;
    std::uint64_t count = 1;
    mutable int reads = 0;
    PeerText text{*this};

    // A box holding start, read once.
    explicit FakeBox(std::u16string start = {}) : held(std::move(start)) { text.text(); }

    std::u16string read() const override {
        ++reads;
        return held;
    }
    std::uint64_t revision() const noexcept override { return count; }

    // The box's text changes, and it says so (also during our writes).
    void change(std::u16string now) {
        held = std::move(now);
        ++count;
        text.changed(count);
    }
    // Our native write: the box takes now, or part of it (npos: nothing) before a throw.
    auto writer() {
        return [this](const std::u16string& now) { change(now); };
    }
    // Once no write of ours is under way, a change by other hands is heard.
    void expect_other_hands_heard() {
        change(u"0");
        EXPECT_EQ(text.text(), u"0");
    }
    auto failing_writer(std::size_t written) {
        return [this, written](const std::u16string& now) {
            if (written != std::u16string::npos) {
                change(now.substr(0, written));
            }
            throw std::runtime_error("no room");
        };
    }
};

TEST(PeerText, ReadsTheBoxOnlyAfterOtherHandsChangedIt) {
    FakeBox box(u"12");
    EXPECT_EQ(box.text.text(), u"12");
    EXPECT_EQ(box.reads, 1);

    // A notification without a change of text (the same revision) is no news.
    box.text.changed(box.count);
    EXPECT_EQ(box.text.text(), u"12");
    EXPECT_EQ(box.reads, 1);

    box.change(u"12,5"); // the user types
    EXPECT_EQ(box.text.text(), u"12,5");
    EXPECT_EQ(box.reads, 2);

    // A box without revisions: every notification is a change.
    box.held = u"7";
    box.text.changed();
    EXPECT_EQ(box.text.text(), u"7");
    EXPECT_EQ(box.reads, 3);
}

TEST(PeerText, OwnWritesKeepCacheAndBoxTogetherWithoutReadingBack) {
    struct Case {
        const char* name;
        void (*write)(FakeBox&);
        std::u16string expected;
    };
    const Case cases[] = {
        {"assign", [](FakeBox& b) { b.text.assign(u"3,14", b.writer()); }, u"3,14"},
        {"append", [](FakeBox& b) { b.text.append(u"34", b.writer()); }, u"12+34"},
        {"cut end",
         [](FakeBox& b) {
             b.text.replace({2, 1}, u"", b.writer());
         },
         u"12"},
        {"replace middle",
         [](FakeBox& b) {
             b.text.replace({0, 2}, u"9", b.writer());
         },
         u"9+"},
        {"empty",
         [](FakeBox& b) {
             b.text.replace({0, 3}, u"", b.writer());
         },
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBox box(u"12+");
        c.write(box);
        EXPECT_EQ(box.held, c.expected);
        EXPECT_EQ(box.text.text(), c.expected);
        EXPECT_EQ(box.reads, 1);
        box.expect_other_hands_heard();
    }
}

TEST(PeerText, AppendAndReplaceWorkOnWhatTheBoxHoldsNow) {
    FakeBox box(u"1");
    box.change(u"1234"); // typed before our append
    box.text.append(u"5", box.writer());
    EXPECT_EQ(box.held, u"12345");
    box.change(u"99");
    box.text.replace({1, 1}, u"8", box.writer());
    EXPECT_EQ(box.held, u"98");
    EXPECT_EQ(box.text.text(), u"98");
}

TEST(PeerText, AThrowingWriteLeavesTheCacheAsTheBox) {
    struct Case {
        const char* name;
        std::size_t written; // how much of the new text the box took before the throw
        std::u16string held;
    };
    for (const Case& c :
         {Case{"box untouched", std::u16string::npos, u"12"}, Case{"part written", 3, u"123"}}) {
        SCOPED_TRACE(c.name);
        FakeBox box(u"12");
        EXPECT_THROW(box.text.append(u"3456", box.failing_writer(c.written)), std::runtime_error);
        EXPECT_EQ(box.held, c.held);
        EXPECT_EQ(box.text.text(), c.held);
        box.expect_other_hands_heard();
    }
}

TEST(PeerText, ALongTextsStorageGoesWhenAShortOneReplacesIt) {
    FakeBox box;
    box.text.assign(std::u16string(100000, u'9'), box.writer());
    box.text.replace({1, 99999}, u"", box.writer()); // Backspaces to one digit
    EXPECT_EQ(box.text.text(), u"9");
    EXPECT_LT(box.text.text().capacity(), 4096u);

    box.change(std::u16string(100000, u'8'));
    box.text.text();
    box.change(u"8");
    EXPECT_LT(box.text.text().capacity(), 4096u);
}

} // namespace
