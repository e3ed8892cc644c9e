// The clipboard as the component model sees it: one text, read and replaced. The Win32 peer
// is the system's clipboard; headless drivers and tests keep one of their own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // The text on the clipboard; nullopt when it holds none (empty, or other formats only).
    // Throws std::runtime_error when the clipboard cannot be read.
    virtual std::optional<std::u16string> text() = 0;
    // Replaces whatever the clipboard holds with the text. Throws std::runtime_error when the
    // clipboard cannot be written; it then holds what it held before or nothing.
    virtual void set_text(std::u16string_view text) = 0;
    // Reads the text for a paste and hands it to paste, now or later: a clipboard whose
    // owner answers later calls it from the shell's loop (forms/paste_queue.h). This one
    // reads text() at once, and lets its failure through before paste runs.
    using TextHandler = std::function<void(std::optional<std::u16string>)>;
    virtual void read_for_paste(TextHandler paste) { paste(text()); }
};

// A clipboard in memory, for one process and its headless forms.
class MemoryClipboard final : public Clipboard {
  public:
    std::optional<std::u16string> text() override { return content; }
    void set_text(std::u16string_view text) override { content = std::u16string(text); }

    std::optional<std::u16string> content;
};

// What a single-line edit box takes of a pasted text: everything before its first line
// break (CR or LF) or NUL.
std::u16string_view first_line(std::u16string_view text) noexcept;

} // namespace forms
