/*
 * Reads and writes the system clipboard's Unicode text, with two scope guards that undo their work
 * on each way out, exceptions included. One keeps the clipboard open, the other owns a global
 * memory block until the clipboard accepts it. Reading copies the text out while the clipboard is
 * still open; writing fills its block first and opens the clipboard after.
 */
#include "forms/win32/clipboard.h"

#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "forms/win32/wide.h"

namespace forms::win32 {
namespace {

// Holds the clipboard open while it lasts.
class OpenedClipboard {
  public:
    explicit OpenedClipboard(HWND owner) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (OpenClipboard(owner)) {
                return;
            }
            Sleep(10);
        }
        // The destructor does not run when a constructor throws, so a clipboard that never opened
        // is not closed.
        throw std::runtime_error("The clipboard could not be opened");
    }
    ~OpenedClipboard() { CloseClipboard(); }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

// Global memory until the clipboard takes it over.
class GlobalText {
  public:
    explicit GlobalText(std::u16string_view text) {
        // One unit more for the NUL: "abc" takes (3 + 1) * 2 = 8 bytes, an empty text 2.
        const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
        // SetClipboardData requires movable memory.
        memory_ = GlobalAlloc(GMEM_MOVEABLE, bytes);
        void* target = memory_ ? GlobalLock(memory_) : nullptr;
        if (!target) {
            release();
            throw std::runtime_error("The text could not be put on the clipboard");
        }
        std::memcpy(target, text.data(), text.size() * sizeof(char16_t));
        static_cast<char16_t*>(target)[text.size()] = u'\0';
        GlobalUnlock(memory_);
    }
    ~GlobalText() { release(); }
    GlobalText(const GlobalText&) = delete;
    GlobalText& operator=(const GlobalText&) = delete;

    HGLOBAL handle() const noexcept { return memory_; }
    // Call only once SetClipboardData has succeeded: the system then owns the block, and freeing
    // it here would pull it from under the clipboard.
    void handed_over() noexcept { memory_ = nullptr; }

  private:
    void release() noexcept {
        if (memory_) {
            GlobalFree(memory_);
            memory_ = nullptr;
        }
    }
    HGLOBAL memory_ = nullptr;
};

} // namespace

std::optional<std::u16string> SystemClipboard::text() {
    // The data handle belongs to the clipboard, so this stays open until the text is copied.
    const OpenedClipboard opened(owner_);
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) {
        return std::nullopt;
    }
    const auto* units = static_cast<const wchar_t*>(GlobalLock(data));
    if (!units) {
        return std::nullopt;
    }
    // The text ends at its NUL, or with its memory if another program left none.
    const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    std::u16string result;
    try {
        result = from_wide(units, wcsnlen(units, capacity));
    } catch (...) {
        GlobalUnlock(data);
        throw;
    }
    GlobalUnlock(data);
    return result;
}

void SystemClipboard::set_text(std::u16string_view text) {
    GlobalText memory(text);
    const OpenedClipboard opened(owner_);
    if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory.handle())) {
        throw std::runtime_error("The text could not be put on the clipboard");
    }
    memory.handed_over();
}

} // namespace forms::win32
