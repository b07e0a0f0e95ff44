/*
 * Carries out the generic window operations on a QWidget, mostly by direct Qt calls. State with no
 * Qt counterpart, such as the redraw-off flag and the two icon handles, is kept in dynamic
 * properties on the widget, and the control id is read from one. Dialog-specific calls reach the
 * CDialogWindowPeer that is the widget's window through qobject_cast, and do nothing or return
 * null on any other widget.
 */
#include "platform/qt/QtWidgetPeer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/qt/DialogWindowPeer.h"
#include "platform/qt/IconHandle.h"
#include "platform/qt/WidgetHandle.h"
#include "platform/wnd/Wnd.h"

namespace {

// A property never set reads as an invalid QVariant, so redraw counts as on and both icon handles
// as 0 until they are set.
const char kRedrawOffProperty[] = "quilletRedrawOff";
const char kBigIconProperty[] = "quilletBigIcon";
const char kSmallIconProperty[] = "quilletSmallIcon";

// Null for a null widget, or for one whose top-level window is not a dialog peer.
CDialogWindowPeer* PeerContaining(QWidget* widget)
{
    return widget ? qobject_cast<CDialogWindowPeer*>(widget->window()) : nullptr;
}

}  // namespace

CQtWidgetPeer::CQtWidgetPeer(QWidget* widget) : QObject(widget), m_widget(widget) {}

CWnd* CQtWidgetPeer::ObjectForWidget(QWidget* widget)
{
    if (!widget)
        return NULL;
    if (CWnd* bound = CWnd::FromHandlePermanent(HandleOf(widget)))
        return bound;
    CDialogWindowPeer* peer = PeerContaining(widget);
    if (!peer)
        return NULL;
    if (CDialogWindowPeer::Control* control = peer->ControlOfWidget(widget))
        return peer->ObjectForControl(*control);
    return NULL;
}

BOOL CQtWidgetPeer::IsEnabled() const
{
    return m_widget->isEnabled();
}

void CQtWidgetPeer::SetEnabled(BOOL enable)
{
    m_widget->setEnabled(enable != FALSE);
}

BOOL CQtWidgetPeer::IsHidden() const
{
    return m_widget->isHidden();
}

BOOL CQtWidgetPeer::IsVisible() const
{
    return m_widget->isVisible();
}

BOOL CQtWidgetPeer::IsTopLevel() const
{
    return m_widget->isWindow();
}

BOOL CQtWidgetPeer::IsMinimized() const
{
    return m_widget->isMinimized();
}

// Any command not listed, SW_SHOW and SW_SHOWNORMAL among them, only makes the widget visible and
// leaves a minimized or maximized state as it is.
void CQtWidgetPeer::Show(int command)
{
    switch (command) {
    case SW_HIDE: m_widget->hide(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: m_widget->showMinimized(); break;
    case SW_MAXIMIZE: m_widget->showMaximized(); break;
    case SW_RESTORE: m_widget->showNormal(); break;
    default: m_widget->setVisible(true); break;
    }
}

CWnd* CQtWidgetPeer::SetFocus()
{
    // Read before the focus moves, so the result stands for the widget that had focus in this
    // window, or is NULL when there was none.
    QWidget* previous = m_widget->window()->focusWidget();
    m_widget->setFocus(Qt::OtherFocusReason);
    return ObjectForWidget(previous);
}

CString CQtWidgetPeer::GetText() const
{
    QString value;
    // A window reports its title and a combo box its current entry; a widget of no listed kind
    // yields an empty string.
    if (m_widget->isWindow())
        value = m_widget->windowTitle();
    else if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        value = button->text();
    else if (auto* label = qobject_cast<QLabel*>(m_widget))
        value = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        value = edit->text();
    else if (auto* group = qobject_cast<QGroupBox*>(m_widget))
        value = group->title();
    else if (auto* combo = qobject_cast<QComboBox*>(m_widget))
        value = combo->currentText();
    return CString(value.toUtf8().toStdString());
}

void CQtWidgetPeer::SetText(LPCSTR text)
{
    // A null text clears the text; combo boxes and kinds not listed are left unchanged.
    QString value = QString::fromUtf8(text ? text : "");
    if (m_widget->isWindow())
        m_widget->setWindowTitle(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(m_widget))
        label->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        edit->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(m_widget))
        group->setTitle(value);
}

int CQtWidgetPeer::ControlId() const
{
    // A window has id 0, as does a control whose quilletId property was never set.
    if (m_widget->isWindow())
        return 0;
    QVariant id = m_widget->property("quilletId");
    return id.isValid() ? id.toInt() : 0;
}

CWnd* CQtWidgetPeer::OwnerDialog() const
{
    if (m_widget->isWindow())
        return NULL;
    CDialogWindowPeer* peer = PeerContaining(m_widget);
    return peer ? (CWnd*)peer->Owner() : NULL;
}

void CQtWidgetPeer::GetClientSize(int& width, int& height) const
{
    QSize size = m_widget->size();
    // A frame gives its contents rectangle, so a 100x50 frame with a 1-pixel border has a client
    // size of 98x48.
    if (auto* frame = qobject_cast<QFrame*>(m_widget))
        size = frame->contentsRect().size();
    width = size.width();
    height = size.height();
}

RECT CQtWidgetPeer::ScreenRect() const
{
    QPoint origin = m_widget->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), origin.x() + m_widget->width(), origin.y() + m_widget->height()};
}

void CQtWidgetPeer::SetGeometry(int x, int y, int width, int height, BOOL repaint)
{
    m_widget->setGeometry(x, y, width, height);
    if (repaint)
        m_widget->update();
}

void CQtWidgetPeer::SetRedraw(BOOL redraw)
{
    // The early return keeps OnRedrawChanged from running again when the same value is set twice,
    // e.g. TRUE on a widget that was never turned off.
    bool off = m_widget->property(kRedrawOffProperty).toBool();
    if (off == !redraw)
        return;
    m_widget->setProperty(kRedrawOffProperty, !redraw);
    // The hook runs before updates are switched, so it still sees the old updates state.
    OnRedrawChanged(redraw);
    m_widget->setUpdatesEnabled(redraw != FALSE);
}

void CQtWidgetPeer::Invalidate()
{
    m_widget->update();
}

void CQtWidgetPeer::UpdateNow()
{
    if (m_widget->isVisible())
        m_widget->repaint();
}

IDeviceContext* CQtWidgetPeer::BeginPaint()
{
    auto* dialog = qobject_cast<CDialogWindowPeer*>(m_widget);
    return dialog ? dialog->PaintContext() : nullptr;
}

void CQtWidgetPeer::PaintDefault()
{
    if (auto* dialog = qobject_cast<CDialogWindowPeer*>(m_widget))
        dialog->PaintDefault();
}

BOOL CQtWidgetPeer::Post(std::function<void()> task)
{
    if (!qApp)
        return FALSE;
    // The task runs later on the application object's thread; the guard drops it if the widget was
    // destroyed in the meantime.
    QPointer<QWidget> target(m_widget);
    QMetaObject::invokeMethod(
        qApp,
        [target, task = std::move(task)] {
            if (target)
                task();
        },
        Qt::QueuedConnection);
    return TRUE;
}

HICON CQtWidgetPeer::SetIcon(HICON icon, BOOL bigIcon)
{
    const char* property = bigIcon ? kBigIconProperty : kSmallIconProperty;
    HICON previous = (HICON)m_widget->property(property).value<quintptr>();
    m_widget->setProperty(property, QVariant::fromValue((quintptr)icon));
    // The handle is stored even when it names no icon, and the window icon then stays as it was;
    // both sizes set the same window icon, so the last one set is shown.
    if (const QIcon* qicon = IconFromHandle(icon))
        m_widget->setWindowIcon(*qicon);
    return previous;
}

HICON CQtWidgetPeer::GetIcon(BOOL bigIcon) const
{
    return (HICON)m_widget->property(bigIcon ? kBigIconProperty : kSmallIconProperty).value<quintptr>();
}

IDialogPeer* CQtWidgetPeer::AsDialog()
{
    return qobject_cast<CDialogWindowPeer*>(m_widget);
}
