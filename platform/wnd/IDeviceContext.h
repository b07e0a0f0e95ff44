// The toolkit's side of a device context: the surface a window's WM_PAINT handler draws on.
// A HDC stands for one (DcOf). It exists only while the window's paint runs, so a handle must
// not be kept past the handler.
#pragma once

#include "platform/base/WinMessages.h"

class IDeviceContext {
public:
    virtual ~IDeviceContext() = default;

    // Fills the window's whole client area with the window's background colour.
    virtual void EraseBackground() = 0;
    // Draws the icon at its full size (SM_CXICON by SM_CYICON pixels), its top left corner at
    // x, y in client pixels. FALSE when the handle is no icon.
    virtual BOOL DrawIcon(int x, int y, HICON icon) = 0;
};

inline IDeviceContext* DcOf(HDC hdc)
{
    return reinterpret_cast<IDeviceContext*>(hdc);
}

inline HDC HandleOfDc(IDeviceContext* dc)
{
    return reinterpret_cast<HDC>(dc);
}
