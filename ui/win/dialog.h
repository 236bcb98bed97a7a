#pragma once

#include <windows.h>

#include <functional>
#include <vector>

// The base of the Windows front end's dialogs: a window made by the dialog manager from one of
// res/'s templates, run modally (as the program runs its windows) or created modeless (as the
// tests drive them, from their own thread's queue).
namespace winui {

class Dialog {
public:
    explicit Dialog(int templateId);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog modally over `owner` and returns what it ended with (-1 when it could
    // not be made).
    INT_PTR RunModal(HWND owner);
    // Makes the dialog modeless over `owner`; it lives until it ends or this object goes.
    HWND Create(HWND owner);

    HWND hwnd() const { return m_hwnd; }
    int templateId() const { return m_templateId; }
    HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }
    // Ends a modal run with `result`, or destroys the modeless window.
    void End(INT_PTR result);

protected:
    // After the controls exist; true lets the dialog manager focus the first tab stop.
    virtual bool OnInitDialog() { return true; }
    // WM_COMMAND. By default OK and Cancel (Enter and Esc) end the dialog with their id.
    virtual void OnCommand(int id, int code, HWND control);
    // Any other message; returns true when it was handled, with `result` as the answer.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    // Dialog units of this dialog's font to pixels.
    RECT DialogRect(int x, int y, int cx, int cy) const;

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    int m_templateId;
    std::vector<DWORD> m_template;
    HWND m_hwnd = nullptr;
    bool m_modal = false;
};

// Tests see each modal dialog through this hook once it shows, inside its modal loop, where
// they take its picture and press its buttons. Returns the hook it replaced.
using ModalDialogHook = std::function<void(HWND dialog, int templateId)>;
ModalDialogHook SetModalDialogHook(ModalDialogHook hook);

}  // namespace winui
