#include "forms/win32/clipboard.h"

#include <cstring>
#include <cwchar>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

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

// The owner window's message with a read's answer: lparam is an Answer, the receiver's.
constexpr UINT answer_message = WM_APP + 0x200;
constexpr UINT_PTR give_up_timer = 0x5057;

constexpr const char* busy =
    "The clipboard is held by a program that does not answer. Try again when it does.";

struct Answer {
    std::uint64_t read = 0;
    std::optional<std::u16string> text;
    std::exception_ptr failure; // none: the text was read
};

std::optional<std::u16string> read_text(HWND owner) {
    const OpenedClipboard opened(owner);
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

} // namespace

std::optional<std::u16string> SystemClipboard::text() {
    if (*reading_) {
        throw std::runtime_error(busy);
    }
    return read_text(owner_);
}

void SystemClipboard::read_for_paste(TextHandler paste) {
    if (!owner_) {
        throw std::runtime_error("The clipboard could not be opened");
    }
    if (*reading_) {
        throw std::runtime_error(busy);
    }
    const HWND owner = owner_;
    auto answer = std::make_unique<Answer>();
    answer->read = queue_.begin(std::move(paste));
    timed_read_ = answer->read;
    SetTimer(owner_, give_up_timer, static_cast<UINT>(PasteQueue::give_up_after.count()), nullptr);
    *reading_ = true;
    try {
        // The thread only reads and posts: a window that is gone by then takes nothing.
        std::thread([owner, reading = reading_, result = std::move(answer)]() mutable noexcept {
            try {
                result->text = read_text(nullptr);
            } catch (...) {
                result->failure = std::current_exception();
            }
            // The clipboard is closed again.
            *reading = false;
            if (PostMessageW(owner, answer_message, 0, reinterpret_cast<LPARAM>(result.get()))) {
                result.release();
            }
        }).detach();
    } catch (const std::system_error&) {
        *reading_ = false;
        queue_.give_up(timed_read_);
        throw std::runtime_error("The clipboard could not be read");
    } catch (...) {
        // No thread: nothing holds the clipboard.
        *reading_ = false;
        queue_.give_up(timed_read_);
        throw;
    }
}

bool SystemClipboard::handle_message(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_TIMER && wparam == give_up_timer) {
        KillTimer(owner_, give_up_timer);
        queue_.give_up(timed_read_);
        return true;
    }
    if (message != answer_message) {
        return false;
    }
    const std::unique_ptr<Answer> answer(reinterpret_cast<Answer*>(lparam));
    if (answer->read == timed_read_) {
        KillTimer(owner_, give_up_timer);
    }
    queue_.answer(answer->read, std::move(answer->text), answer->failure);
    return true;
}

void SystemClipboard::set_text(std::u16string_view text) {
    if (*reading_) {
        throw std::runtime_error(busy);
    }
    GlobalText memory(text);
    const OpenedClipboard opened(owner_);
    if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory.handle())) {
        throw std::runtime_error("The text could not be put on the clipboard");
    }
    memory.handed_over();
}

} // namespace forms::win32
