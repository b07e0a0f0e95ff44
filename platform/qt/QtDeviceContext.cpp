/*
 * Paints onto a widget through a painter opened at construction: erasing fills it with its
 * background brush, and icons are drawn at system icon size.
 */
#include "platform/qt/QtDeviceContext.h"

#include <QWidget>

#include "platform/qt/IconHandle.h"

CQtDeviceContext::CQtDeviceContext(QWidget* widget) : m_widget(widget), m_painter(widget) {}

void CQtDeviceContext::EraseBackground()
{
    m_painter.fillRect(m_widget->rect(), m_widget->palette().brush(m_widget->backgroundRole()));
}

BOOL CQtDeviceContext::DrawIcon(int x, int y, HICON icon)
{
    const QIcon* image = IconFromHandle(icon);
    // An unknown handle draws nothing.
    if (!image)
        return FALSE;
    QSize size(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    m_painter.drawPixmap(QRect(QPoint(x, y), size), image->pixmap(size));
    return TRUE;
}
