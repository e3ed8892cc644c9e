/*
 * Keeps an edit box's text and selection, in the box itself or in a native peer once one is
 * attached, and builds the clipboard operations on top. A write goes to whichever side holds the
 * text and then runs on_written. cut and paste change the text through replace, so they are
 * reported like other writes; both read the selection first, because a write that changes the text
 * moves the caret to its end.
 */
#include "forms/controls.h"

#include <algorithm>

#include "forms/clipboard.h"

namespace forms {

Control::Control(Form& owner, std::u16string name, Bounds bounds)
    : owner_(owner), name_(std::move(name)), bounds_(bounds) {}

Edit::Edit(Form& owner, std::u16string name, Bounds bounds, Clipboard& clipboard)
    : Control(owner, std::move(name), bounds), clipboard_(clipboard) {}

const std::u16string& Edit::text() const {
    return peer_ ? peer_->text() : text_;
}

void Edit::set_text(const std::u16string& text) {
    if (peer_) {
        if (peer_->text() != text) {
            peer_->set_text(text);
        }
    } else if (text_ != text) {
        text_ = text;
        selection_ = {text_.size(), 0};
    }
    if (on_written) {
        on_written();
    }
}

void Edit::append_text(std::u16string_view tail) {
    if (!tail.empty()) {
        if (peer_) {
            peer_->append_text(tail);
        } else {
            text_ += tail;
            selection_ = {text_.size(), 0};
        }
    }
    if (on_written) {
        on_written();
    }
}

void Edit::replace(std::size_t start, std::size_t length, std::u16string_view with) {
    const std::u16string& current = text();
    // start is cut back first so that the unsigned subtraction below cannot wrap. In "12345",
    // start 3 with length 9 becomes length 2, and start 8 becomes 5 with length 0, an insertion at
    // the end.
    start = std::min(start, current.size());
    length = std::min(length, current.size() - start);
    // Writing the text that the box already holds changes nothing, as in set_text.
    if (std::u16string_view(current).substr(start, length) != with) {
        if (peer_) {
            peer_->replace({start, length}, with);
        } else {
            text_.replace(start, length, with);
            selection_ = {text_.size(), 0};
        }
    }
    if (on_written) {
        on_written();
    }
}

Selection Edit::selection() const {
    // Cut back to the text: a peer's answer is not taken on trust.
    const Selection s = peer_ ? peer_->selection() : selection_;
    const std::size_t size = text().size();
    const std::size_t start = std::min(s.start, size);
    return {start, std::min(s.length, size - start)};
}

void Edit::select(std::size_t start, std::size_t length) {
    const std::size_t size = text().size();
    start = std::min(start, size);
    const Selection s{start, std::min(length, size - start)};
    if (peer_) {
        peer_->select(s);
    } else {
        selection_ = s;
    }
}

void Edit::copy() {
    const Selection s = selection();
    const std::u16string& whole = text();
    const std::u16string_view copied = s.length == 0
                                           ? std::u16string_view(whole)
                                           : std::u16string_view(whole).substr(s.start, s.length);
    if (!copied.empty()) {
        clipboard_.set_text(copied);
    }
}

void Edit::cut() {
    const Selection s = selection();
    if (s.length == 0) {
        return;
    }
    clipboard_.set_text(std::u16string_view(text()).substr(s.start, s.length));
    replace(s.start, s.length, {});
    // Brings the caret back from the end, where replace left it: cutting "23" out of "12345"
    // leaves "145" with the caret at 1.
    select(s.start, 0);
}

void Edit::paste() {
    // The handler holds a bare this, so the box must still exist whenever the clipboard calls it.
    clipboard_.read_for_paste([this](std::optional<std::u16string> pasted) { paste_text(pasted); });
}

void Edit::paste_text(const std::optional<std::u16string>& pasted) {
    const std::u16string_view line = pasted ? first_line(*pasted) : std::u16string_view();
    if (line.empty()) {
        return;
    }
    Selection s = selection();
    if (s.length == 0) {
        s = {0, text().size()};
    }
    replace(s.start, s.length, line);
    // Pasting "99" over the "23" of "12345" gives "19945" and a caret at 1 + 2 = 3, which select
    // then sets because the text ends at 5.
    const std::size_t caret = s.start + line.size();
    if (caret != text().size()) {
        select(caret, 0);
    }
}

void Edit::attach_peer(EditPeer* peer) {
    if (peer) {
        peer->set_text(text_);
    } else if (peer_) {
        // The peer is read one last time, so it must still be alive when it is detached.
        text_ = peer_->text();
        selection_ = peer_->selection();
    }
    // Changes last, so that if a copy above throws, the box goes on using the peer it had.
    peer_ = peer;
}

void SpeedButton::Click() {
    // Comes before the handler so that the click is counted even if the handler throws.
    if (on_click_begins) {
        on_click_begins();
    }
    if (OnClick) {
        OnClick(this);
    }
}

} // namespace forms
