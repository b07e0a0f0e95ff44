// A device context over a painter on a widget; made inside the widget's paint event and gone
// with it.
#pragma once

#include <QPainter>

#include "platform/wnd/IDeviceContext.h"

class QWidget;

class CQtDeviceContext : public IDeviceContext {
public:
    explicit CQtDeviceContext(QWidget* widget);

    void EraseBackground() override;
    BOOL DrawIcon(int x, int y, HICON icon) override;

private:
    QWidget* m_widget;
    QPainter m_painter;
};
