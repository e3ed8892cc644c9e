// A window that cannot be created: creating the form fails with an exception, as the program's
// start-up expects, and leaves nothing behind: no window of ours (each would point to an
// object that is gone) and not the form's font.
#include <stdexcept>

#include "gui_support.h"

namespace gui {
namespace {

// Refuses the creation of every window of one class on this thread, and notes the font of
// the form window that was being built.
class RefusedWindow {
  public:
    explicit RefusedWindow(const wchar_t* class_name) : class_name_(class_name) {
        current = this;
        hook_ = SetWindowsHookExW(WH_CBT, &hook, nullptr, GetCurrentThreadId());
    }
    ~RefusedWindow() {
        UnhookWindowsHookEx(hook_);
        current = nullptr;
    }
    RefusedWindow(const RefusedWindow&) = delete;
    RefusedWindow& operator=(const RefusedWindow&) = delete;

    HWND form_window = nullptr;
    HFONT font = nullptr;
    bool refused = false;

  private:
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HCBT_CREATEWND && current) {
            const CREATESTRUCTW& create = *reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
            wchar_t name[64] = {};
            GetClassNameW(reinterpret_cast<HWND>(wparam), name, 64);
            if (lstrcmpiW(name, L"TQUANTORA") == 0) {
                // The form window's object is its creation parameter.
                current->form_window = reinterpret_cast<HWND>(wparam);
                current->font =
                    static_cast<forms::win32::FormWindow*>(create.lpCreateParams)->font();
            }
            if (lstrcmpiW(name, current->class_name_) == 0) {
                current->refused = true;
                return 1;
            }
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline RefusedWindow* current = nullptr;
    const wchar_t* class_name_;
    HHOOK hook_ = nullptr;
};

BOOL CALLBACK count_window(HWND window, LPARAM count) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpiW(name, L"TQUANTORA") == 0) {
        ++*reinterpret_cast<int*>(count);
    }
    return TRUE;
}

TEST(WindowConstruction, AFailedWindowFailsTheFormAndLeavesNothingBehind) {
    for (const wchar_t* refused : {L"TQUANTORA", L"Edit"}) {
        SCOPED_TRACE(testing::Message() << (refused[0] == L'E' ? "the display" : "the form"));
        forms::win32::Application application(GetModuleHandleW(nullptr));
        application.model().MainFormOnTaskBar = true;
        RefusedWindow refusal(refused);
        EXPECT_THROW(application.model().CreateForm<TQuantora>(), std::runtime_error);
        ASSERT_TRUE(refusal.refused);
        EXPECT_EQ(application.main_window(), nullptr);
        int windows = 0;
        EnumThreadWindows(GetCurrentThreadId(), &count_window, reinterpret_cast<LPARAM>(&windows));
        EXPECT_EQ(windows, 0);
        EXPECT_FALSE(IsWindow(refusal.form_window));
        ASSERT_NE(refusal.font, nullptr);
        EXPECT_EQ(GetObjectType(refusal.font), 0u) << "the font is still there";
    }
    // Nothing of the failures lingers: a form is made as usual afterwards.
    forms::win32::Application application(GetModuleHandleW(nullptr));
    TQuantora& form = application.model().CreateForm<TQuantora>();
    ASSERT_NE(application.main_window(), nullptr);
    EXPECT_EQ(form.edtvalor->text(), u"0");
    EXPECT_NE(FindWindowExW(application.main_window()->handle(), nullptr, L"Edit", nullptr),
              nullptr);
}

} // namespace
} // namespace gui
