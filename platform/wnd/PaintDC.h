// The device context of a WM_PAINT handler. The toolkit paints a window by sending it
// WM_PAINT; during that paint the context draws on the window. Made anywhere else it has no
// device: GetSafeHdc() is NULL and drawing does nothing.
#pragma once

#include "platform/base/WinMessages.h"

class CWnd;

class CPaintDC {
public:
    explicit CPaintDC(CWnd* window);
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    // The icon at full size (SM_CXICON by SM_CYICON), top left corner at x, y in client
    // pixels. FALSE without a device or when the handle is no icon.
    BOOL DrawIcon(int x, int y, HICON icon);

    HDC m_hDC = NULL;
};
