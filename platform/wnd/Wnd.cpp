/*
 * Forwards each window operation to the toolkit peer found through the handle (PeerOf), and
 * answers with 0, FALSE, NULL or empty text when no handle is attached. A process-wide map ties
 * each handle to one permanent object. Attach and Detach keep that map, and FromHandlePermanent
 * reads it to find the receiver of a posted message. SendMessage runs a message through the
 * message map, falls back to DefWindowProc and records the message for Default().
 */
#include "platform/wnd/Wnd.h"

#include <unordered_map>

#include "platform/help/HelpService.h"
#include "platform/ui/UiServices.h"
#include "platform/wnd/Application.h"
#include "platform/wnd/IButtonPeer.h"
#include "platform/wnd/IDeviceContext.h"
#include "platform/wnd/IDialogPeer.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WindowHandle.h"

namespace {

// Built on first call and keyed by handle, so a second object attached to the same handle replaces
// the first one's entry.
std::unordered_map<HWND, CWnd*>& PermanentMap()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

IDialogPeer* DialogPeerOf(HWND hWnd)
{
    return hWnd ? PeerOf(hWnd)->AsDialog() : NULL;
}

IButtonPeer* ButtonPeerOf(const CWnd* item)
{
    return item && item->m_hWnd ? PeerOf(item->m_hWnd)->AsButton() : NULL;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    Detach();
}

// Returns early for the same handle so its entry is not dropped and re-added; otherwise the old
// handle's entry goes before the new one is written.
void CWnd::Attach(HWND hWnd)
{
    if (m_hWnd == hWnd)
        return;
    Detach();
    m_hWnd = hWnd;
    if (hWnd)
        PermanentMap()[hWnd] = this;
}

// Erases the entry only while it names this object: if another object has since attached to the
// same handle, this Detach (or destructor) leaves that tie in place.
HWND CWnd::Detach()
{
    HWND old = m_hWnd;
    if (old) {
        auto it = PermanentMap().find(old);
        if (it != PermanentMap().end() && it->second == this)
            PermanentMap().erase(it);
    }
    m_hWnd = NULL;
    return old;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto it = PermanentMap().find(hWnd);
    return it == PermanentMap().end() ? NULL : it->second;
}

// Reads the state before changing it: enabling a disabled window returns TRUE, enabling an enabled
// one FALSE.
BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_hWnd)
        return FALSE;
    BOOL wasDisabled = !PeerOf(m_hWnd)->IsEnabled();
    PeerOf(m_hWnd)->SetEnabled(enable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd && PeerOf(m_hWnd)->IsEnabled();
}

// Returns whether the window was not hidden before the command, judged by IsHidden rather than
// IsVisible.
BOOL CWnd::ShowWindow(int command)
{
    if (!m_hWnd)
        return FALSE;
    BOOL wasVisible = !PeerOf(m_hWnd)->IsHidden();
    PeerOf(m_hWnd)->Show(command);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    if (!m_hWnd)
        return FALSE;
    IWindowPeer* peer = PeerOf(m_hWnd);
    // A control counts as visible unless hidden, also while its dialog is still being built.
    return peer->IsTopLevel() ? peer->IsVisible() : !peer->IsHidden();
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd && PeerOf(m_hWnd)->IsMinimized();
}

CWnd* CWnd::SetFocus()
{
    return m_hWnd ? PeerOf(m_hWnd)->SetFocus() : NULL;
}

void CWnd::SetWindowText(LPCSTR text)
{
    if (m_hWnd)
        PeerOf(m_hWnd)->SetText(text);
}

void CWnd::GetWindowText(CString& text) const
{
    text = m_hWnd ? PeerOf(m_hWnd)->GetText() : CString();
}

int CWnd::GetWindowTextLength() const
{
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

CWnd* CWnd::GetDlgItem(int id) const
{
    IDialogPeer* dialog = DialogPeerOf(m_hWnd);
    return dialog ? dialog->DlgItem(id) : NULL;
}

int CWnd::GetDlgCtrlID() const
{
    return m_hWnd ? PeerOf(m_hWnd)->ControlId() : 0;
}

void CWnd::SetDlgItemText(int id, LPCSTR text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

// Emptied first so a missing control yields an empty string and length 0.
UINT CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return (UINT)text.GetLength();
}

// A missing control, or one that is no button, reads as unchecked.
UINT CWnd::IsDlgButtonChecked(int id) const
{
    IButtonPeer* button = ButtonPeerOf(GetDlgItem(id));
    return button && button->IsChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// Only BST_CHECKED checks; any other value, BST_INDETERMINATE included, unchecks.
void CWnd::CheckDlgButton(int id, UINT check)
{
    if (IButtonPeer* button = ButtonPeerOf(GetDlgItem(id)))
        button->SetChecked(check == BST_CHECKED);
}

CWnd* CWnd::GetParent() const
{
    return m_hWnd ? PeerOf(m_hWnd)->OwnerDialog() : NULL;
}

// Zeroed first so a missing widget leaves an empty rectangle; a 300 by 200 client area gives {0,
// 0, 300, 200}.
void CWnd::GetClientRect(LPRECT rect) const
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    if (!m_hWnd)
        return;
    int width = 0, height = 0;
    PeerOf(m_hWnd)->GetClientSize(width, height);
    rect->right = width;
    rect->bottom = height;
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    if (m_hWnd)
        *rect = PeerOf(m_hWnd)->ScreenRect();
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (m_hWnd)
        PeerOf(m_hWnd)->SetGeometry(x, y, width, height, repaint);
}

void CWnd::SetRedraw(BOOL redraw)
{
    if (m_hWnd)
        PeerOf(m_hWnd)->SetRedraw(redraw);
}

void CWnd::Invalidate(BOOL)
{
    if (m_hWnd)
        PeerOf(m_hWnd)->Invalidate();
}

void CWnd::UpdateWindow()
{
    if (m_hWnd)
        PeerOf(m_hWnd)->UpdateNow();
}

// WM_SETREDRAW goes straight to the peer and never reaches the message map. The current message is
// saved and restored around dispatch, so a handler that sends another message can still call
// Default() for its own afterwards.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETREDRAW) {
        SetRedraw((BOOL)wParam);
        return 0;
    }
    MSG saved = m_currentMessage;
    m_currentMessage.hwnd = m_hWnd;
    m_currentMessage.message = message;
    m_currentMessage.wParam = wParam;
    m_currentMessage.lParam = lParam;
    LRESULT result = 0;
    if (!DispatchMessageMap(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    m_currentMessage = saved;
    return result;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return FALSE;
    // The task holds the handle, not this object, and looks up the receiver when it runs. An
    // object detached or destroyed meanwhile gets nothing, and a post made through a temporary
    // object reaches the permanent one, if any.
    HWND target = m_hWnd;
    // The peer runs the task only while its window lives, so the handle is still its own.
    return PeerOf(m_hWnd)->Post([target, message, wParam, lParam] {
        if (CWnd* wnd = FromHandlePermanent(target))
            wnd->SendMessage(message, wParam, lParam);
    });
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    IDialogPeer* dialog = DialogPeerOf(m_hWnd);
    return dialog ? dialog->SystemMenu(revert != FALSE) : NULL;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return m_hWnd ? PeerOf(m_hWnd)->SetIcon(icon, bigIcon) : NULL;
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return m_hWnd ? PeerOf(m_hWnd)->GetIcon(bigIcon) : NULL;
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    // A NULL caption falls back to the application name.
    return Ui().MessageBox(CString(text), CString(caption ? caption : AfxGetAppName()), type);
}

// Without an application object the request goes to the default help file.
void CWnd::WinHelp(DWORD_PTR data, UINT command)
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(data, command);
    else
        DispatchWinHelp(DefaultHelpFilePath(), data, command);
}

void CWnd::OnHelp()
{
    // A topic id of 0 means none, so the help finder opens instead.
    DWORD_PTR topic = GetHelpTopicId();
    if (topic)
        WinHelp(topic, HELP_CONTEXT);
    else
        WinHelp(0, HELP_FINDER);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam)
{
    DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

void CWnd::OnPaint()
{
    DefWindowProc(WM_PAINT, 0, 0);
}

HCURSOR CWnd::OnQueryDragIcon()
{
    return (HCURSOR)DefWindowProc(WM_QUERYDRAGICON, 0, 0);
}

// Only window-context requests with a non-zero id open a popup; TRUE is returned in every case.
BOOL CWnd::OnHelpInfo(HELPINFO* info)
{
    if (info && info->iContextType == HELPINFO_WINDOW && info->dwContextId != 0)
        WinHelp(info->dwContextId, HELP_CONTEXTPOPUP);
    return TRUE;
}

void CWnd::OnDestroy() {}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HELP: return OnHelpInfo((HELPINFO*)lParam);
    case WM_PAINT:
        if (m_hWnd)
            PeerOf(m_hWnd)->PaintDefault();
        return 0;
    case WM_ICONERASEBKGND:
        // wParam carries the device context handle; with none nothing is erased and 0 is returned.
        if (!wParam)
            return 0;
        DcOf((HDC)wParam)->EraseBackground();
        return 1;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before matching, as Win32 system commands require;
        // SC_CLOSE becomes WM_CLOSE sent through the message map.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(SW_RESTORE); return 0;
        case SC_CLOSE: return SendMessage(WM_CLOSE);
        default: return 0;
        }
    case WM_COMMAND: {
        // Commands nobody in the window took go on to the application object, as the class
        // library's command routing does.
        CWinApp* app = AfxGetApp();
        LRESULT result = 0;
        // The application's result is returned only when its map took the command; otherwise 0.
        if (app && app->DispatchMessageMap(message, wParam, lParam, &result))
            return result;
        return 0;
    }
    default: return 0;
    }
}

LRESULT CWnd::Default()
{
    // Replays the message SendMessage recorded for the handler now running.
    return DefWindowProc(m_currentMessage.message, m_currentMessage.wParam, m_currentMessage.lParam);
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : NULL;
}
