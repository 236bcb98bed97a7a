/*
 * Binds each Dialog object to its window. The constructor builds the template once, and RunModal
 * or Create passes it to the dialog manager with this object as the init parameter. The shared
 * Proc then finds the object through DWLP_USER and forwards to Handle, which calls the virtual
 * hooks. End chooses EndDialog or DestroyWindow by how the dialog was started.
 */
#include "ui/win/dialog.h"

#include <stdexcept>
#include <utility>

#include "ui/win/dialog_template.h"

namespace winui {

namespace {

// Posted from WM_INITDIALOG so that the hook runs once the modal loop has started.
constexpr UINT kShownMessage = WM_APP + 0x3F0;

// One hook for every dialog, created on first use.
ModalDialogHook& ModalHook() {
    static ModalDialogHook hook;
    return hook;
}

const res::DialogTemplate& TemplateOf(int id) {
    const auto* t = res::FindDialogTemplate(id);
    if (t == nullptr) {
        // An unknown id fails in the constructor, before any window is made.
        throw std::invalid_argument("no dialog template " + std::to_string(id));
    }
    return *t;
}

}  // namespace

ModalDialogHook SetModalDialogHook(ModalDialogHook hook) {
    return std::exchange(ModalHook(), std::move(hook));
}

Dialog::Dialog(int templateId)
    : m_templateId(templateId), m_template(BuildDialogTemplate(TemplateOf(templateId))) {}

Dialog::~Dialog() {
    // m_modal is true only while RunModal runs, so this destroys only a modeless window that is
    // still open.
    if (m_hwnd != nullptr && !m_modal) {
        DestroyWindow(m_hwnd);
    }
}

INT_PTR Dialog::RunModal(HWND owner) {
    m_modal = true;
    const auto* t = reinterpret_cast<const DLGTEMPLATE*>(m_template.data());
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, owner, &Proc,
                                                   reinterpret_cast<LPARAM>(this));
    m_modal = false;
    return result;
}

HWND Dialog::Create(HWND owner) {
    m_modal = false;
    const auto* t = reinterpret_cast<const DLGTEMPLATE*>(m_template.data());
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t, owner, &Proc,
                                      reinterpret_cast<LPARAM>(this));
}

void Dialog::End(INT_PTR result) {
    if (m_hwnd == nullptr) {
        return;
    }
    if (m_modal) {
        EndDialog(m_hwnd, result);
    } else {
        DestroyWindow(m_hwnd);
    }
}

void Dialog::OnCommand(int id, int, HWND) {
    if (id == IDOK || id == IDCANCEL) {
        End(id);
    }
}

bool Dialog::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) {
    return false;
}

RECT Dialog::DialogRect(int x, int y, int cx, int cy) const {
    RECT r{x, y, x + cx, y + cy};
    MapDialogRect(m_hwnd, &r);
    return r;
}

INT_PTR CALLBACK Dialog::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->m_hwnd = hwnd;
    }
    // Messages that arrive before WM_INITDIALOG find no object here and get the dialog manager's
    // default handling.
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    const INT_PTR result = self->Handle(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Detaching at WM_NCDESTROY, the last message a window gets, leaves m_hwnd null so End and
        // the destructor do nothing for a window that is gone.
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->m_hwnd = nullptr;
    }
    return result;
}

INT_PTR Dialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const bool focusFirst = OnInitDialog();
            // Only modal runs get the hook; modeless dialogs made with Create never see it.
            if (m_modal && ModalHook()) {
                PostMessageW(m_hwnd, kShownMessage, 0, 0);
            }
            return focusFirst ? TRUE : FALSE;
        }
        case kShownMessage:
            if (ModalHook()) {
                // The hook may end the dialog; keep a copy so that it may also replace itself.
                const ModalDialogHook hook = ModalHook();
                hook(m_hwnd, m_templateId);
            }
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return TRUE;
        default:
            break;
    }
    INT_PTR result = 0;
    if (OnMessage(message, wParam, lParam, result)) {
        // A dialog procedure returns its answer through DWLP_MSGRESULT; returning TRUE only says
        // the message was handled.
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    return FALSE;
}

}  // namespace winui
