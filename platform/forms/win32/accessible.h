// Win32 shell, accessible. Implements:
// - the accessible object of the form's client area and its children, from the FormView;
// - names, roles, states, actions, places and live regions in the platform's terms.
//
// The accessible object of a form window's client area (MSAA), made at the first request of
// a client: the MSAA translation of the window's FormView. Its children are simple elements
// with the view's ids; names, values, roles, states, shortcuts, navigation, hit tests and
// default actions are the view's, put in MSAA's constants, strings and HRESULTs (the default
// action "Press" fails with E_FAIL while a box is up). Places are the controls' bounds on the
// screen. The edit boxes are marked as polite live regions. After disconnect() every call fails
// with RPC_E_DISCONNECTED and COM's connections to other programs are cut; the object itself goes
// with its last reference.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <memory>
#include <span>

#include "forms/form_view.h"
#include "forms/win32/entry_peer.h"

namespace forms::win32 {

struct AccessibilityLibraries;

// COM interfaces have no virtual destructor by design: the object deletes itself in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FormAccessible final : public IAccessible {
  public:
    // The object of the client area of window, which shows the view, with the peers of its
    // edit boxes. Loads the libraries and enters a COM apartment on this thread; nullptr when
    // that fails. The caller holds the one reference returned; view, window and edits must last
    // until disconnect().
    static FormAccessible* create(FormView& view, HWND window,
                                  std::span<const std::unique_ptr<EntryPeer>> edits) noexcept;

    // Objects alive in this process, for tests of reference leaks.
    static long live_objects() noexcept;

    // The answer to WM_GETOBJECT for the client area.
    LRESULT answer(WPARAM wparam) noexcept;
    // The window is going: cuts every connection, then drops the caller's reference.
    void disconnect() noexcept;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: no type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override;
    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

  private:
    FormAccessible(FormView& view, HWND window, std::span<const std::unique_ptr<EntryPeer>> edits,
                   const AccessibilityLibraries& libraries, bool leave_apartment) noexcept;
    ~FormAccessible();
    FormAccessible(const FormAccessible&) = delete;
    FormAccessible& operator=(const FormAccessible&) = delete;

    // The id of a child (CHILDID_SELF for the object itself); false for an id out of range.
    bool child_of(const VARIANT& child, int& id) const noexcept;
    // Runs the body while the window exists, with every failure turned into an HRESULT.
    template <class Body> HRESULT guarded(Body&& body) noexcept;
    HRESULT text(const std::u16string& value, BSTR* out) const noexcept;
    HWND edit_handle(const Edit& edit) const noexcept;
    RECT screen_rect(const Control& control) const noexcept;
    void mark_live_regions() noexcept;

    LONG references_ = 1;
    FormView* view_; // we don't own it; nullptr once the window is gone
    HWND window_;
    std::span<const std::unique_ptr<EntryPeer>> edits_; // the window's; we don't own them
    const AccessibilityLibraries& libraries_;
    bool leave_apartment_;                   // we entered it: leave it at disconnect
    IAccPropServices* properties_ = nullptr; // where the live regions are marked
};
#pragma GCC diagnostic pop

} // namespace forms::win32
