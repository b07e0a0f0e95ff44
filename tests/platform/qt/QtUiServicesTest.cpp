/*
 * Checks CQtUiServices against real Qt dialogs, answered as a user would. Most tests queue a short
 * timer before the blocking call. The timer fires inside the dialog's own event loop, finds the
 * active modal widget, inspects it and answers or closes it, and the test then checks what the
 * call returned. The cases cover how Win32 message box flags map to buttons, icons and return
 * codes, how wide a box and a file dialog open, the overwrite prompt, and how the wait cursor
 * nests and steps aside while a question is open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/qt/DialogWindowPeer.h"
#include "platform/qt/QtUiServices.h"
#include "res/resource.h"
#include "tests/support/RealClock.h"
#include "tests/support/TempFolder.h"

namespace {

// Answers the next message box from the event loop, as a user would, and records it.
struct CBoxAnswer {
    // Records what the box showed before it was answered. The defaults stand for a box that never
    // appeared.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    // Whether Escape or the close button has a button to land on.
    bool hasEscape = false;
    // AutoText would let Qt read a text containing '<' as rich text.
    Qt::TextFormat format = Qt::AutoText;
};

// Queues the answer, shows the box through CQtUiServices and returns its Win32 result. The timer
// holds its own copy of the shared record, so the record stays valid whenever the timer runs. It
// is copied into seen only after MessageBox has returned.
int Show(UINT type, const std::function<void(QMessageBox&)>& press, CBoxAnswer* seen)
{
    auto record = std::make_shared<CBoxAnswer>();
    QTimer::singleShot(0, [record, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal box open, the timer does nothing and the box is left unanswered.
        if (!box)
            return;
        record->icon = box->icon();
        if (box->defaultButton())
            record->defaultButton = box->defaultButton()->text();
        record->hasEscape = box->escapeButton() != nullptr;
        record->format = box->textFormat();
        for (QAbstractButton* button : box->buttons())
            record->buttons << button->text();
        // press runs last, after everything is recorded, since answering closes the box.
        press(*box);
    });
    CQtUiServices ui;
    int result = ui.MessageBox("Question text", "Caption", type);
    *seen = *record;
    return result;
}

void Press(QMessageBox& box, QMessageBox::StandardButton which)
{
    // Clicks the box's own button so the answer takes the same path as a mouse click. button()
    // gives null for a button the box lacks.
    box.button(which)->click();
}

TEST(QtUiServicesTest, ButtonsIconsAndAnswersMapToWin32)
{
    CBoxAnswer seen;
    EXPECT_EQ(Show(
                  MB_YESNO | MB_ICONQUESTION, [](QMessageBox& b) { Press(b, QMessageBox::No); }, &seen),
              IDNO);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_FALSE(seen.hasEscape);           // Yes/No must be answered
    EXPECT_EQ(seen.format, Qt::PlainText);  // a path with '<' is no markup

    EXPECT_EQ(Show(
                  MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION,
                  [](QMessageBox& b) { Press(b, QMessageBox::Yes); }, &seen),
              IDYES);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons.size(), 3);
    // MB_DEFBUTTON2 makes the second of Yes, No and Cancel the default. A mnemonic '&' is removed
    // before comparing.
    EXPECT_EQ(seen.defaultButton.remove(QLatin1Char('&')), QStringLiteral("No"));
    EXPECT_TRUE(seen.hasEscape);

    EXPECT_EQ(Show(
                  MB_ABORTRETRYIGNORE | MB_ICONHAND, [](QMessageBox& b) { Press(b, QMessageBox::Ignore); }, &seen),
              IDIGNORE);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);

    // reject() acts like Escape. An OK-only box answers IDOK, while the OK/Cancel box below
    // answers IDCANCEL.
    EXPECT_EQ(Show(
                  MB_OK | MB_ICONINFORMATION, [](QMessageBox& b) { b.reject(); }, &seen),
              IDOK);
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_TRUE(seen.hasEscape);

    EXPECT_EQ(Show(
                  MB_OKCANCEL, [](QMessageBox& b) { b.reject(); }, &seen),
              IDCANCEL);
    // Without an icon flag the box shows no icon.
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(Show(
                  MB_RETRYCANCEL, [](QMessageBox& b) { Press(b, QMessageBox::Retry); }, &seen),
              IDRETRY);
}

// A title bar shows the caption in the bold title font beside the window icon and three
// buttons; Qt alone sizes a short text's box for far less. A long text's box keeps Qt's width.
TEST(QtUiServicesTest, MessageBoxIsWideEnoughForItsCaptionInTheTitleBar)
{
    const QString caption = QStringLiteral("Brenlow FLASH Programmer");
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    // The extra 100 pixels make room for the window icon and the three title bar buttons.
    const int titleWidth = QFontMetrics(title).horizontalAdvance(caption) + 100;
    const QString longText = QStringLiteral("Unable to load specified file \u00AB/home/user/") +
                             QString(120, QLatin1Char('x')) + QStringLiteral(".hex\u00BB");
    for (const QString& text : {QStringLiteral("Done"), QStringLiteral("Programming complete"), longText}) {
        SCOPED_TRACE(text.toStdString());
        // A plain box with the same caption and text shows the width Qt alone gives it. The
        // service's box must be at least as wide.
        QMessageBox plain(QMessageBox::NoIcon, caption, text);
        plain.show();
        QApplication::processEvents();
        int width = 0;
        // Reads the service's box width from inside its loop, then closes the box so MessageBox
        // returns.
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                width = box->width();
                box->close();
            }
        });
        CQtUiServices ui;
        ui.MessageBox(CString(text.toStdString()), CString(caption.toStdString()), MB_OK | MB_ICONINFORMATION);
        EXPECT_GE(width, titleWidth);
        EXPECT_GE(width, plain.width());
    }
}

TEST(QtUiServicesTest, SaveDialogAsksBeforeReplacingOnlyWhenTold)
{
    // Runs once with the overwrite prompt flag and once with no flags.
    for (DWORD flags : {(DWORD)OFN_OVERWRITEPROMPT, (DWORD)0}) {
        bool asks = false, seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            // The dialog asks before replacing a file unless DontConfirmOverwrite is set.
            asks = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->reject();
        });
        FileDialogRequest request;
        request.bOpen = FALSE;
        request.flags = flags;
        request.filter = "Intel Hex Files (*.hex)|*.hex||";
        std::vector<CString> paths;
        CQtUiServices ui;
        EXPECT_FALSE(ui.FileDialog(request, paths));
        EXPECT_TRUE(seen);
        EXPECT_EQ(asks, flags != 0);
    }
}

// The file dialog shows every detail column whole: its title and its contents fit, and no
// column runs past the view.
TEST(QtUiServicesTest, FileDialogsOpenWideEnoughForTheirColumns)
{
    CTempFolder folder;
    // One file with a long name, so the columns have contents to fit, not only titles.
    folder.Write("a-long-enough-file-name-for-an-image.hex", ":00000001FF\n");
    std::vector<std::string> cut;
    int shown = 0;
    // The 50 ms delay lets the dialog be shown before it is measured.
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* details = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (!details)
            return;
        // The folder is read on another thread, late on a busy machine: measure once its file
        // is listed and the columns have been laid out for it.
        for (int64_t start = RealMs();
             details->model()->rowCount(details->rootIndex()) == 0 && RealMs() - start < kRealHangMs;) {
            // The wait is bounded by kRealHangMs, and events are pumped meanwhile so the listing
            // can arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QApplication::processEvents();
        }
        QApplication::processEvents();
        QHeaderView* header = details->header();
        QAbstractItemModel* model = details->model();
        QModelIndex root = details->rootIndex();
        int total = 0;
        for (int column = 0; column < header->count(); ++column, ++shown) {
            // Each column needs at least its title's width; columns after the first also need
            // their widest cell.
            int needed = header->sectionSizeHint(column);
            for (int row = 0; column > 0 && row < model->rowCount(root); ++row)
                needed = std::max(needed, details->sizeHintForIndex(model->index(row, column, root)).width());
            total += header->sectionSize(column);
            if (header->sectionSize(column) < needed)
                cut.push_back(model->headerData(column, Qt::Horizontal).toString().toStdString());
        }
        // Together the columns must also fit inside the view's visible width.
        if (total > details->viewport()->width())
            cut.push_back("past the view");
        dialog->reject();
    });
    QString here = QDir::currentPath();
    // The current directory is switched to the folder while the dialog runs and put back
    // afterwards.
    QDir::setCurrent(QString::fromStdString(folder.Path()));
    CQtUiServices ui;
    FileDialogRequest request;
    request.filter = "Intel Hex Files (*.hex)|*.hex||";
    std::vector<CString> paths;
    EXPECT_FALSE(ui.FileDialog(request, paths));
    QDir::setCurrent(here);
    // Four columns were measured, so the checks above did run and found nothing cut.
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(cut, std::vector<std::string>());
}

TEST(QtUiServicesTest, WaitCursorNestsAndUnbalancedEndsAreIgnored)
{
    CQtUiServices ui;
    ui.BeginWaitCursor();
    // Two Begins need two Ends before the override cursor goes away.
    ui.BeginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.EndWaitCursor();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ui.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // An End with no Begin left changes nothing.
    ui.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An operation that asks the user lifts its wait cursor while the question is open.
TEST(QtUiServicesTest, TheWaitCursorGivesWayWhileTheUserIsAskedAndComesBackAfter)
{
    CQtUiServices ui;
    struct Case {
        const char* name;
        std::function<void()> ask;
    } cases[] = {
        {"message box", [&] { ui.MessageBox("Please reset the target board (by pressing SW1)", "T", MB_OK); }},
        {"file dialog",
         [&] {
             FileDialogRequest request;
             request.filter = "Intel Hex Files (*.hex)|*.hex||";
             std::vector<CString> paths;
             ui.FileDialog(request, paths);
         }},
        {"dialog",
         [] {
             CDialogWindowPeer dialog(nullptr, *FindDialogTemplate(IDD_CLEAR_CHOICE), nullptr);
             dialog.RunLoop();
         }},
    };
    auto shape = [] {
        // No override cursor counts as the arrow.
        return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    };
    ui.BeginWaitCursor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BlankCursor is never expected, so a timer that did not run shows up as a failure.
        Qt::CursorShape asking = Qt::BlankCursor;
        QTimer::singleShot(0, [&] {
            asking = shape();
            // QMessageBox and QFileDialog are both QDialogs, so one done(0) closes whichever is
            // open.
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                open->done(0);
        });
        c.ask();
        EXPECT_EQ(asking, Qt::ArrowCursor);
        // After each question the wait cursor is back, since Begin was called once before the
        // loop.
        EXPECT_EQ(shape(), Qt::WaitCursor);
    }
    // This one End balances the Begin above and leaves no override cursor.
    ui.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
