/*
 * Serializes a res::DialogTemplate into the extended dialog template layout. BuildDialogTemplate
 * writes the header and then one item entry per control through TemplateWriter. TemplateWriter
 * appends raw fields to a byte buffer and pads to DWORD boundaries where the layout needs it. The
 * style helpers turn the template's own CS_ and DS_ notes into Win32 window styles. ClassAtom and
 * ControlClass agree on which predefined class each control kind gets.
 */
#include "ui/win/dialog_template.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "ui/win/wide_text.h"

namespace winui {

namespace {

using res::ControlKind;

// Appends the fields of a template, keeping the alignment each one needs.
class TemplateWriter {
public:
    void Word(WORD value) { Raw(&value, sizeof value); }
    void Dword(DWORD value) { Raw(&value, sizeof value); }
    void Short(short value) { Raw(&value, sizeof value); }
    void Byte(BYTE value) { Raw(&value, sizeof value); }
    // Strings are written with their terminating zero, as the template format expects.
    void Text(const std::wstring& text) { Raw(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }
    void AlignDword() {
        // Example: with 6 bytes written, two zero bytes are added to reach 8.
        while (m_bytes.size() % sizeof(DWORD) != 0) {
            m_bytes.push_back(0);
        }
    }
    std::vector<DWORD> Finish() {
        AlignDword();
        // The buffer is a multiple of four bytes after AlignDword, so the copy fills the DWORD
        // vector exactly.
        std::vector<DWORD> words(m_bytes.size() / sizeof(DWORD));
        std::memcpy(words.data(), m_bytes.data(), m_bytes.size());
        return words;
    }

private:
    void Raw(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<unsigned char> m_bytes;
};

bool Has(uint32_t style, uint32_t note) {
    return (style & note) != 0;
}

// The predefined classes by their atoms, as resource compilers write them.
WORD ClassAtom(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit:
            return 0x0081;
        case ControlKind::Text:
        case ControlKind::Picture:
        case ControlKind::Icon:
            return 0x0082;
        case ControlKind::ListBox:
            return 0x0083;
        case ControlKind::ProgressBar:
            // A zero atom tells BuildDialogTemplate to write the class name from ControlClass
            // instead.
            return 0;  // a common control: named by its class name
        // Push buttons, check boxes and group boxes get the button class from here.
        default:
            return 0x0080;
    }
}

DWORD KindStyle(const res::ControlTemplate& c) {
    const uint32_t s = c.style;
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return (c.kind == ControlKind::DefPushButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                   (Has(s, res::CS_ICONBUTTON) ? BS_ICON : 0) | WS_TABSTOP;
        case ControlKind::CheckBox:
            return BS_AUTOCHECKBOX | WS_TABSTOP;
        case ControlKind::GroupBox:
            return BS_GROUPBOX;
        case ControlKind::Text:
            return SS_LEFT | (Has(s, res::CS_NOPREFIX) ? SS_NOPREFIX : 0) |
                   (Has(s, res::CS_NOTIFY) ? SS_NOTIFY : 0);
        case ControlKind::Picture:
            // SS_REALSIZECONTROL fits a bitmap set later into the control's template rectangle
            // instead of resizing the control to the bitmap.
            return SS_BITMAP | SS_REALSIZECONTROL | (Has(s, res::CS_SUNKEN) ? SS_SUNKEN : 0);
        case ControlKind::Icon:
            return SS_ICON | SS_CENTERIMAGE;
        case ControlKind::Edit:
            return ES_LEFT | WS_TABSTOP | (Has(s, res::CS_PASSWORD) ? ES_PASSWORD : 0) |
                   (Has(s, res::CS_MULTILINE) ? ES_MULTILINE | ES_AUTOVSCROLL : 0) |
                   (Has(s, res::CS_READONLY) ? ES_READONLY : 0) |
                   (Has(s, res::CS_WANTRETURN) ? ES_WANTRETURN : 0) |
                   (Has(s, res::CS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        case ControlKind::ListBox:
            return LBS_NOTIFY | WS_TABSTOP | (Has(s, res::CS_SORTED) ? LBS_SORT : 0) |
                   (Has(s, res::CS_NOINTEGRALHEIGHT) ? LBS_NOINTEGRALHEIGHT : 0);
        case ControlKind::ProgressBar:
            // Progress bars get only the common bits that ControlStyle adds.
            return 0;
    }
    return 0;
}

}  // namespace

DWORD DialogStyle(const res::DialogTemplate& dialog) {
    const uint32_t s = dialog.style;
    // WS_VISIBLE lets the dialog manager show the window itself. DS_SETFONT is needed because
    // BuildDialogTemplate always writes the font fields into the header.
    return WS_POPUP | WS_VISIBLE | DS_SETFONT | (Has(s, res::DS_CAPTION) ? WS_CAPTION : 0) |
           (Has(s, res::DS_SYSMENU) ? WS_SYSMENU : 0) |
           (Has(s, res::DS_DIALOGFRAME) ? DS_MODALFRAME : 0);
}

DWORD DialogExStyle(const res::DialogTemplate& dialog) {
    return (Has(dialog.style, res::DS_TOPMOST) ? WS_EX_TOPMOST : 0) |
           (Has(dialog.style, res::DS_APPWINDOW) ? WS_EX_APPWINDOW : 0);
}

DWORD ControlStyle(const res::ControlTemplate& control) {
    const uint32_t s = control.style;
    DWORD style = WS_CHILD | KindStyle(control);
    if (!Has(s, res::CS_HIDDEN)) {
        style |= WS_VISIBLE;
    }
    if (Has(s, res::CS_DISABLED)) {
        style |= WS_DISABLED;
    }
    if (Has(s, res::CS_VSCROLL)) {
        style |= WS_VSCROLL;
    }
    if (Has(s, res::CS_NOTABSTOP)) {
        // This runs after KindStyle so that the note can take away the tab stop that buttons,
        // edits and list boxes get by default.
        style &= ~static_cast<DWORD>(WS_TABSTOP);
    }
    // A bordered edit or list box is drawn with the sunken client edge instead.
    const bool edge = control.kind == ControlKind::Edit || control.kind == ControlKind::ListBox;
    if (Has(s, res::CS_BORDER) && !edge) {
        style |= WS_BORDER;
    }
    return style;
}

DWORD ControlExStyle(const res::ControlTemplate& control) {
    // This is the same edge test as ControlStyle, so a bordered control gets exactly one of
    // WS_BORDER and WS_EX_CLIENTEDGE.
    const bool edge = control.kind == ControlKind::Edit || control.kind == ControlKind::ListBox;
    return (Has(control.style, res::CS_BORDER) && edge ? WS_EX_CLIENTEDGE : 0) |
           (Has(control.style, res::CS_ACCEPTFILES) ? WS_EX_ACCEPTFILES : 0);
}

const wchar_t* ControlClass(ControlKind kind) {
    // Reads the atom back so the names here cannot drift from ClassAtom's choice.
    switch (ClassAtom(kind)) {
        case 0x0081:
            return L"Edit";
        case 0x0082:
            return L"Static";
        case 0x0083:
            return L"ListBox";
        case 0:
            return PROGRESS_CLASSW;
        default:
            return L"Button";
    }
}

std::vector<DWORD> BuildDialogTemplate(const res::DialogTemplate& dialog) {
    TemplateWriter w;
    w.Word(1);       // dlgVer
    w.Word(0xFFFF);  // signature: the extended form
    w.Dword(0);      // helpID
    w.Dword(DialogExStyle(dialog));
    w.Dword(DialogStyle(dialog));
    // This WORD count must equal the number of item entries the loop below writes.
    w.Word(static_cast<WORD>(dialog.controls.size()));
    w.Short(0);
    w.Short(0);
    w.Short(static_cast<short>(dialog.cx));
    w.Short(static_cast<short>(dialog.cy));
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(Widen(dialog.caption));
    // These font fields are present because DialogStyle sets DS_SETFONT; every dialog uses
    // kDialogFontFace at the template's point size.
    w.Word(static_cast<WORD>(dialog.pointSize));
    w.Word(FW_NORMAL);
    w.Byte(FALSE);  // italic
    w.Byte(DEFAULT_CHARSET);
    w.Text(kDialogFontFace);
    for (const auto& c : dialog.controls) {
        // Each item entry must start on a DWORD boundary, which the caption, font name and earlier
        // texts generally do not leave.
        w.AlignDword();
        w.Dword(0);  // helpID
        w.Dword(ControlExStyle(c));
        w.Dword(ControlStyle(c));
        w.Short(static_cast<short>(c.x));
        w.Short(static_cast<short>(c.y));
        w.Short(static_cast<short>(c.cx));
        w.Short(static_cast<short>(c.cy));
        w.Dword(static_cast<DWORD>(c.id));
        if (const WORD atom = ClassAtom(c.kind); atom != 0) {
            // 0xFFFF followed by an atom names a predefined class by ordinal instead of by string.
            w.Word(0xFFFF);
            w.Word(atom);
        } else {
            w.Text(ControlClass(c.kind));
        }
        // An icon the template names is loaded by the dialog manager from the program's
        // resources; other pictures are set when the dialog starts.
        if (c.kind == ControlKind::Icon && c.image != 0) {
            w.Word(0xFFFF);
            w.Word(static_cast<WORD>(c.image));
        } else {
            w.Text(Widen(c.text));
        }
        w.Word(0);  // no creation data
    }
    return w.Finish();
}

}  // namespace winui
