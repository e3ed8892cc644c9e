#include "forms/win32/accessible.h"

#include <new>
#include <optional>
#include <span>
#include <string>

#include "forms/win32/accessibility_libraries.h"
#include "forms/win32/wide.h"

namespace forms::win32 {
namespace {

// Not in MinGW-w64's libraries as data of their own (or only as an import of oleacc).
constexpr CLSID acc_prop_services_class = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID acc_prop_services_interface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID live_setting_property = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG live_setting_polite = 1;

LONG live_count = 0;

void set_child(VARIANT* out, LONG child) noexcept {
    out->vt = VT_I4;
    out->lVal = child;
}

void set_empty(VARIANT* out) noexcept {
    out->vt = VT_EMPTY;
}

LONG role_of(AccessibleRole role) noexcept {
    switch (role) {
    case AccessibleRole::push_button:
        return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::text:
        return ROLE_SYSTEM_TEXT;
    case AccessibleRole::form:
        break;
    }
    return ROLE_SYSTEM_CLIENT;
}

// The portable direction of a NAVDIR_ constant; false for one that is none.
bool direction_of(LONG navdir, AccessibleTree::Direction& direction) noexcept {
    using Direction = AccessibleTree::Direction;
    switch (navdir) {
    case NAVDIR_UP:
        direction = Direction::up;
        return true;
    case NAVDIR_DOWN:
        direction = Direction::down;
        return true;
    case NAVDIR_LEFT:
        direction = Direction::left;
        return true;
    case NAVDIR_RIGHT:
        direction = Direction::right;
        return true;
    case NAVDIR_NEXT:
        direction = Direction::next;
        return true;
    case NAVDIR_PREVIOUS:
        direction = Direction::previous;
        return true;
    case NAVDIR_FIRSTCHILD:
        direction = Direction::first_child;
        return true;
    case NAVDIR_LASTCHILD:
        direction = Direction::last_child;
        return true;
    default:
        return false;
    }
}

} // namespace

FormAccessible* FormAccessible::create(FormView& view, HWND window,
                                       std::span<const std::unique_ptr<EntryPeer>> edits) noexcept {
    const AccessibilityLibraries* libraries = accessibility_libraries();
    if (!libraries) {
        return nullptr;
    }
    // S_FALSE: the thread was in an apartment already, and the call still needs its match.
    const HRESULT entered = libraries->co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(entered) && entered != RPC_E_CHANGED_MODE) {
        return nullptr;
    }
    auto* object =
        new (std::nothrow) FormAccessible(view, window, edits, *libraries, SUCCEEDED(entered));
    if (!object) {
        if (SUCCEEDED(entered)) {
            libraries->co_uninitialize();
        }
        return nullptr;
    }
    object->mark_live_regions();
    return object;
}

FormAccessible::FormAccessible(FormView& view, HWND window,
                               std::span<const std::unique_ptr<EntryPeer>> edits,
                               const AccessibilityLibraries& libraries,
                               bool leave_apartment) noexcept
    : view_(&view), window_(window), edits_(edits), libraries_(libraries),
      leave_apartment_(leave_apartment) {
    ++live_count;
}

FormAccessible::~FormAccessible() {
    --live_count;
}

long FormAccessible::live_objects() noexcept {
    return live_count;
}

void FormAccessible::mark_live_regions() noexcept {
    void* services = nullptr;
    if (FAILED(libraries_.co_create_instance(acc_prop_services_class, nullptr, CLSCTX_INPROC_SERVER,
                                             acc_prop_services_interface, &services)) ||
        !services) {
        return;
    }
    properties_ = static_cast<IAccPropServices*>(services);
    const FormView& view = *view_;
    for (int id = 1; id <= view.tree().size(); ++id) {
        if (view.role(id) == AccessibleRole::text) {
            VARIANT polite{};
            polite.vt = VT_I4;
            polite.lVal = live_setting_polite;
            properties_->SetHwndProp(window_, static_cast<DWORD>(OBJID_CLIENT),
                                     static_cast<DWORD>(id), live_setting_property, polite);
        }
    }
}

LRESULT FormAccessible::answer(WPARAM wparam) noexcept {
    return libraries_.lresult_from_object(__uuidof(IAccessible), wparam,
                                          static_cast<IAccessible*>(this));
}

void FormAccessible::disconnect() noexcept {
    if (properties_) {
        const FormView& view = *view_;
        for (int id = 1; id <= view.tree().size(); ++id) {
            if (view.role(id) == AccessibleRole::text) {
                MSAAPROPID property = live_setting_property;
                properties_->ClearHwndProps(window_, static_cast<DWORD>(OBJID_CLIENT),
                                            static_cast<DWORD>(id), &property, 1);
            }
        }
        properties_->Release();
        properties_ = nullptr;
    }
    view_ = nullptr;
    const AccessibilityLibraries& libraries = libraries_;
    const bool leave = leave_apartment_;
    libraries.co_disconnect_object(static_cast<IAccessible*>(this), 0);
    Release();
    if (leave) {
        libraries.co_uninitialize();
    }
}

HRESULT STDMETHODCALLTYPE FormAccessible::QueryInterface(REFIID id, void** object) {
    if (!object) {
        return E_POINTER;
    }
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FormAccessible::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE FormAccessible::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE FormAccessible::GetTypeInfoCount(UINT* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FormAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) {
        *info = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FormAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FormAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                                 EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

template <class Body> HRESULT FormAccessible::guarded(Body&& body) noexcept {
    if (!view_) {
        return RPC_E_DISCONNECTED;
    }
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

bool FormAccessible::child_of(const VARIANT& child, int& id) const noexcept {
    if (child.vt != VT_I4 || !view_->valid(static_cast<int>(child.lVal))) {
        return false;
    }
    id = static_cast<int>(child.lVal);
    return true;
}

HRESULT FormAccessible::text(const std::u16string& value, BSTR* out) const noexcept {
    *out = libraries_.sys_alloc_string_len(wide(value), static_cast<UINT>(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HWND FormAccessible::edit_handle(const Edit& edit) const noexcept {
    for (const auto& peer : edits_) {
        if (&peer->edit() == &edit) {
            return peer->handle();
        }
    }
    return nullptr;
}

RECT FormAccessible::screen_rect(const Control& control) const noexcept {
    RECT r{};
    const auto* edit = dynamic_cast<const Edit*>(&control);
    const HWND own = edit ? edit_handle(*edit) : nullptr;
    if (own && GetWindowRect(own, &r)) {
        return r;
    }
    const Bounds& b = control.bounds();
    r = RECT{b.left, b.top, b.left + b.width, b.top + b.height};
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accParent(IDispatch** parent) {
    if (!parent) {
        return E_POINTER;
    }
    *parent = nullptr;
    return guarded([&] {
        return libraries_.accessible_object_from_window(window_, static_cast<DWORD>(OBJID_WINDOW),
                                                        __uuidof(IDispatch),
                                                        reinterpret_cast<void**>(parent));
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accChildCount(LONG* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 0;
    return guarded([&] {
        *count = view_->tree().size();
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accChild(VARIANT child, IDispatch** object) {
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id) || id == CHILDID_SELF) {
            return E_INVALIDARG;
        }
        return S_FALSE; // a simple element: the parent answers for it
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accName(VARIANT child, BSTR* name) {
    if (!name) {
        return E_POINTER;
    }
    *name = nullptr;
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id)) {
            return E_INVALIDARG;
        }
        const std::u16string read = view_->name(id);
        return read.empty() && id != CHILDID_SELF ? S_FALSE : text(read, name);
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (!value) {
        return E_POINTER;
    }
    *value = nullptr;
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id)) {
            return E_INVALIDARG;
        }
        const std::optional<std::u16string> shown = view_->value(id);
        if (!shown) {
            return id == CHILDID_SELF ? S_FALSE : DISP_E_MEMBERNOTFOUND;
        }
        return text(*shown, value);
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accDescription(VARIANT, BSTR* description) {
    if (!description) {
        return E_POINTER;
    }
    *description = nullptr;
    return guarded([] { return S_FALSE; });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) {
        return E_POINTER;
    }
    set_empty(role);
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id)) {
            return E_INVALIDARG;
        }
        set_child(role, role_of(view_->role(id)));
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (!state) {
        return E_POINTER;
    }
    set_empty(state);
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id)) {
            return E_INVALIDARG;
        }
        const AccessibleStates now = view_->states(id);
        LONG flags = IsWindowVisible(window_) ? 0 : STATE_SYSTEM_INVISIBLE;
        flags |= now.hot ? STATE_SYSTEM_HOTTRACKED : 0;
        flags |= now.pressed ? STATE_SYSTEM_PRESSED : 0;
        flags |= now.unavailable ? STATE_SYSTEM_UNAVAILABLE : 0;
        flags |= now.focusable ? STATE_SYSTEM_FOCUSABLE : 0;
        flags |= now.focused ? STATE_SYSTEM_FOCUSED : 0;
        set_child(state, flags);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accHelp(VARIANT, BSTR* help) {
    if (!help) {
        return E_POINTER;
    }
    *help = nullptr;
    return guarded([] { return S_FALSE; });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) {
    if (file) {
        *file = nullptr;
    }
    if (topic) {
        *topic = 0;
    }
    return guarded([] { return DISP_E_MEMBERNOTFOUND; });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (!shortcut) {
        return E_POINTER;
    }
    *shortcut = nullptr;
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id)) {
            return E_INVALIDARG;
        }
        const std::u16string key = view_->shortcut(id);
        return key.empty() ? S_FALSE : text(key, shortcut);
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accFocus(VARIANT* focus) {
    if (!focus) {
        return E_POINTER;
    }
    set_empty(focus);
    return guarded([&] {
        const FormView& view = *view_;
        if (!view.has_focus()) {
            return S_FALSE;
        }
        const Control* control = view.focused_control();
        set_child(focus, control ? view.id_of(*control) : CHILDID_SELF);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accSelection(VARIANT* selection) {
    if (!selection) {
        return E_POINTER;
    }
    set_empty(selection);
    return guarded([] { return S_FALSE; });
}

HRESULT STDMETHODCALLTYPE FormAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (!action) {
        return E_POINTER;
    }
    *action = nullptr;
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id)) {
            return E_INVALIDARG;
        }
        return view_->has_default_action(id) ? text(u"Press", action) : S_FALSE;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::accSelect(LONG, VARIANT) {
    return guarded([] { return DISP_E_MEMBERNOTFOUND; });
}

HRESULT STDMETHODCALLTYPE FormAccessible::accLocation(LONG* left, LONG* top, LONG* width,
                                                      LONG* height, VARIANT child) {
    if (!left || !top || !width || !height) {
        return E_POINTER;
    }
    *left = *top = *width = *height = 0;
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id)) {
            return E_INVALIDARG;
        }
        RECT r{};
        if (const Control* control = view_->tree().control(id)) {
            r = screen_rect(*control);
        } else {
            GetClientRect(window_, &r);
            MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        }
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    if (!end) {
        return E_POINTER;
    }
    set_empty(end);
    return guarded([&] {
        int id = 0;
        AccessibleTree::Direction way{};
        if (!child_of(start, id) || !direction_of(direction, way)) {
            return E_INVALIDARG;
        }
        const LONG found = view_->navigate(id, way);
        if (found == CHILDID_SELF) {
            return S_FALSE;
        }
        set_child(end, found);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::accHitTest(LONG x, LONG y, VARIANT* child) {
    if (!child) {
        return E_POINTER;
    }
    set_empty(child);
    return guarded([&] {
        const HWND handle = window_;
        POINT p{x, y};
        ScreenToClient(handle, &p);
        RECT client{};
        GetClientRect(handle, &client);
        if (!PtInRect(&client, p)) {
            return S_FALSE;
        }
        set_child(child, view_->hit_test(p.x, p.y));
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::accDoDefaultAction(VARIANT child) {
    return guarded([&] {
        int id = 0;
        if (!child_of(child, id)) {
            return E_INVALIDARG;
        }
        switch (view_->default_action(id)) {
        case ActionResult::done:
            return S_OK;
        case ActionResult::unavailable:
            // The action exists but cannot run now, as on a disabled control
            // (DISP_E_MEMBERNOTFOUND would say that it has no action at all).
            return E_FAIL;
        case ActionResult::none:
            break;
        }
        return DISP_E_MEMBERNOTFOUND;
    });
}

HRESULT STDMETHODCALLTYPE FormAccessible::put_accName(VARIANT, BSTR) {
    return guarded([] { return DISP_E_MEMBERNOTFOUND; });
}

HRESULT STDMETHODCALLTYPE FormAccessible::put_accValue(VARIANT, BSTR) {
    return guarded([] { return DISP_E_MEMBERNOTFOUND; });
}

} // namespace forms::win32
