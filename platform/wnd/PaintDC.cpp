/*
 * Draws on the surface of the window's running paint; with no window, handle or paint running,
 * drawing returns FALSE.
 */
#include "platform/wnd/PaintDC.h"

#include "platform/wnd/IDeviceContext.h"
#include "platform/wnd/WindowHandle.h"
#include "platform/wnd/Wnd.h"

CPaintDC::CPaintDC(CWnd* window)
{
    if (window && window->m_hWnd)
        m_hDC = HandleOfDc(PeerOf(window->m_hWnd)->BeginPaint());
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon)
{
    return m_hDC && icon && DcOf(m_hDC)->DrawIcon(x, y, icon);
}
