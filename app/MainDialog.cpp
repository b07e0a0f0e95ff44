/*
 * Runs the main window's commands by calling the current target, m_pTarget, which the target list
 * selects. Most commands end in RefreshModuleList, which rebuilds the module rows and works out
 * the control level from what is loaded and whether the target can program; SetControlState then
 * enables the buttons for that level. Selecting a target reloads its options and resource names
 * and empties its modules. View Buffer and Program drop to level 0 while they run and set a level
 * again afterwards. The dialog is also the target's host: it lends it the progress bar, the
 * progress label and the file browser.
 */
#include "app/MainDialog.h"

#include "app/AboutBox.h"
#include "app/ClearChoice.h"
#include "app/QuilletApp.h"
#include "app/TargetOptions.h"
#include "app/ViewBuffer.h"
#include "platform/wnd/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/files/FileFind.h"
#include "platform/base/FailureDetail.h"
#include "platform/os/PortOpenFailure.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/PaintDC.h"
#include "platform/base/StringTable.h"
#include "platform/ui/UiServices.h"
#include "platform/wnd/WinApp.h"
#include "res/resource.h"
#include "targets/TargetBase.h"

namespace {

// Row 0 of the module list; the tab lines "Data" up with the Yes/No column that
// SetModuleListTabStop places.
const char kHeaderRow[] = "Description\tData";
// Label text that every SetControlState call puts back, so it also ends a Program run's progress
// text.
const char kProgressIdle[] = "Program Action Progress";
// Pairs of description and pattern split by '|' and ended by "||"; only Save Buffer uses it.
const char kSaveFilter[] = "Intel Hex Files (*.hex)|*.hex|.bin Files|*.bin|All Files (*.*)|*.*||";
// Every file dialog of the shell hides the read-only box and wants paths and files to exist.
const DWORD kFileDialogFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
// Sign bit that BrowseForFile reads: a negative flags value asks for a save box rather than an
// open box, and the bit is masked off before the flags reach the dialog.
const int kSaveDialogFlag = (int)0x80000000u;
// Save Buffer never replaces a file the user did not agree to lose: the dialog asks first.
const int kSaveBufferFlags = kSaveDialogFlag | OFN_OVERWRITEPROMPT;
// Size of the name buffer given to the Load File dialog, which must hold every name of a multiple
// selection at once.
const int kFileNameBufferSize = 1300;
// Target type ids tried when filling the target list; an id with no registered target is skipped.
const BYTE kFirstTargetId = 1;
const BYTE kLastTargetId = 6;
// Passed to SetControlState to apply the stored m_nLevel again rather than store a new level; real
// levels run only from 0 to 3.
const BYTE kReapplyLevel = 255;

// Adds whatever CFailureDetail has recorded to the message, so callers clear it before the file
// operation that may fail.
void ShowFileMessage(const char* format, const CString& path)
{
    CString text;
    text.Format(format, (LPCSTR)path);
    AfxMessageBox(CFailureDetail::AddTo(text), MB_OK);
}

}  // namespace

// Without an application object the icon stays NULL.
CMainDialog::CMainDialog(CWnd* parent) : CHelpDlg(IDD_MAIN_DIALOG, parent)
{
    CWinApp* app = AfxGetApp();
    m_hIcon = app ? app->LoadIcon(IDR_MAINFRAME) : NULL;
}

BEGIN_MESSAGE_MAP(CMainDialog, CHelpDlg)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_CBN_SELCHANGE(IDC_TARGET_TYPE, OnSelchangeTargetType)
    ON_BN_CLICKED(IDC_CLEAR_BUFFER, OnClearBuffer)
    ON_BN_CLICKED(IDC_VIEW_BUFFER, OnViewBuffer)
    ON_BN_CLICKED(IDC_SAVE_BUFFER, OnSaveBuffer)
    ON_BN_CLICKED(IDC_LOAD_FILE, OnLoadFile)
    ON_BN_CLICKED(IDC_PROGRAM, OnProgram)
    ON_BN_CLICKED(IDC_OPTIONS, OnOptions)
END_MESSAGE_MAP()

void CMainDialog::DoDataExchange(CDataExchange* pDX)
{
    // Binds each member wrapper to its dialog control by id; no member control may be used before
    // this has run.
    CHelpDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPTIONS, m_btnOptions);
    DDX_Control(pDX, IDC_PROGRESS_TEXT, m_stProgressText);
    DDX_Control(pDX, IDC_VIEW_BUFFER, m_btnView);
    DDX_Control(pDX, IDC_SAVE_BUFFER, m_btnSave);
    DDX_Control(pDX, IDC_LOAD_FILE, m_btnLoad);
    DDX_Control(pDX, IDC_CLEAR_BUFFER, m_btnClear);
    DDX_Control(pDX, IDC_TARGET_TYPE, m_cbTargets);
    DDX_Control(pDX, IDC_MODULE_LIST, m_lbModules);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_PROGRAM, m_btnProgram);
    DDX_Control(pDX, IDC_COMMS_RESOURCE, m_cbResources);
}

BOOL CMainDialog::OnInitDialog()
{
    // Order matters: the target list is filled before SelectStartupTarget searches it.
    // OnClearBuffer, still without a target, writes the header row alone. The final
    // SetControlState applies whatever level the startup selection left.
    CHelpDlg::OnInitDialog();
    m_nLevel = 0;

    if (CMenu* menu = GetSystemMenu(FALSE)) {
        AddSystemMenuItem(menu, IDS_ABOUTBOX, IDM_ABOUTBOX);
        AddSystemMenuItem(menu, IDS_HELPINDEX, ID_HELP);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    FillTargetList();
    SetModuleListTabStop();
    OnClearBuffer();
    m_cbResources.ResetContent();
    SelectStartupTarget();
    SetControlState(kReapplyLevel);
    // TRUE lets the system give the focus to the first control.
    return TRUE;
}

void CMainDialog::AddSystemMenuItem(CMenu* menu, UINT stringId, UINT commandId)
{
    CString text;
    LoadString(stringId, text);
    // A string that fails to load adds nothing, not even the separator; each item that does load
    // gets its own separator.
    if (text.IsEmpty())
        return;
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, commandId, text);
}

void CMainDialog::FillTargetList()
{
    for (BYTE id = kFirstTargetId; id <= kLastTargetId; ++id) {
        CTargetBase* target = CTargetBase::FindById(id);
        if (!target)
            continue;
        int index = m_cbTargets.AddString(target->GetDescription());
        // The item data keeps the type id, so a selection maps back to its target through FindById
        // whatever position the string took.
        m_cbTargets.SetItemData(index, id);
    }
}

// The single tab stop sits at nine tenths of the list's client width, so "Yes"/"No" line up
// in a column near the right edge.
void CMainDialog::SetModuleListTabStop()
{
    // Converts 10000 dialog units to pixels to get the ratio. The client width in pixels is turned
    // into dialog units, the units SetTabStops takes, and nine tenths of that is used. Example:
    // 10000 units give 15000 px and the list is 300 px wide; width = 300*10000/15000 = 200 units,
    // so the tab stop is at 180.
    RECT units = {0, 0, 10000, 10000};
    MapDialogRect(&units);
    LONG pixelsPer10000 = units.right - units.left;
    // A zero mapping would divide by zero, so the default tab stops stay.
    if (pixelsPer10000 <= 0)
        return;
    RECT client = {0, 0, 0, 0};
    m_lbModules.GetClientRect(&client);
    LONG width = (client.right - client.left) * 10000 / pixelsPer10000;
    m_lbModules.SetTabStops((int)(width * 9000 / 10000));
}

void CMainDialog::SelectStartupTarget()
{
    // Only the low byte of the application options names the startup target; 0 means none.
    BYTE id = (BYTE)(theApp.m_dwOptions & 0xFF);
    if (id == 0)
        return;
    CTargetBase* target = CTargetBase::FindById(id);
    if (!target)
        return;
    // Looked up by description, since the combo index need not match the id.
    int index = m_cbTargets.FindString(-1, target->GetDescription());
    if (index == CB_ERR)
        return;
    m_cbTargets.SetCurSel(index);
    // SetCurSel sends no selection notification, so the handler is called directly.
    OnSelchangeTargetType();
}

void CMainDialog::OnCancel()
{
    CDialog::OnCancel();
}

void CMainDialog::SetControlState(BYTE level)
{
    // The 255 level reapplies the stored level; any other level is stored first. This lets View
    // Buffer and Program show level 0 for a while and restore the old level afterwards.
    if (level == kReapplyLevel)
        level = m_nLevel;
    else
        m_nLevel = level;

    m_cbResources.EnableWindow(level != 0);
    m_btnLoad.EnableWindow(level != 0);
    m_lbModules.EnableWindow(level != 0);
    m_btnSave.EnableWindow(level >= 2);
    m_btnView.EnableWindow(level >= 2);
    m_btnClear.EnableWindow(level >= 2);
    m_btnProgram.EnableWindow(level >= 3);

    m_stProgressText.SetWindowText(kProgressIdle);
    m_progress.EnableWindow(FALSE);
    m_progress.SetPos(0);
    // Options depends on having a target, not on the level, so it stays enabled even at level 0
    // while Program runs.
    m_btnOptions.EnableWindow(m_pTarget != NULL);
}

void CMainDialog::OnSelchangeTargetType()
{
    CWaitCursor wait;
    CTargetBase::CalibrateDelay();

    // Cleared first, so a selection without a registered target leaves no target and level 0, with
    // the combo showing nothing.
    m_pTarget = NULL;
    m_nLevel = 0;
    int selection = m_cbTargets.GetCurSel();
    if (selection != CB_ERR)
        m_pTarget = CTargetBase::FindById((DWORD)m_cbTargets.GetItemData(selection));
    if (!m_pTarget)
        m_cbTargets.SetCurSel(-1);

    if (m_pTarget)
        m_nLevel = m_pTarget->LoadOptions() >= 1 ? 1 : 0;
    FillResourceList();
    // A newly selected target starts with all its modules empty.
    if (m_pTarget)
        m_pTarget->ClearModule(-1);
    RefreshModuleList();
    // RefreshModuleList returns before applying the level when there is no target, so this call
    // covers that case.
    SetControlState(kReapplyLevel);
}

void CMainDialog::FillResourceList()
{
    m_cbResources.ResetContent();
    if (!m_pTarget)
        return;
    CString name;
    for (int index = 0; m_pTarget->GetResourceName(index, name); ++index)
        m_cbResources.AddString(name);
    m_cbResources.SetCurSel(0);
}

void CMainDialog::RefreshModuleList()
{
    CWaitCursor wait;
    m_lbModules.ResetContent();
    m_lbModules.AddString(kHeaderRow);
    // With no target the list holds only the header row, and the level is not recomputed.
    if (!m_pTarget)
        return;

    BOOL someLoaded = FALSE;
    CString name;
    // Module names are taken from block 0 upward until GetModuleName returns anything other than
    // TRUE; row r + 1 shows block r.
    for (int block = 0; m_pTarget->GetModuleName(name, block) == TRUE; ++block) {
        if (m_pTarget->IsModuleLoaded(block) == TRUE) {
            name += "\tYes";
            someLoaded = TRUE;
        } else {
            name += "\tNo";
        }
        m_lbModules.AddString(name);
    }

    // Program needs both a loaded module and CanProgram. Example: level 1, nothing loaded,
    // CanProgram TRUE gives 3, then the next check drops it to 1. With a module loaded and
    // CanProgram FALSE, the result is 2. Nothing loaded at level 0 stays 0.
    if (someLoaded && m_nLevel < 2)
        m_nLevel = 2;
    if (m_pTarget->CanProgram() == TRUE)
        m_nLevel = 3;
    else if (m_nLevel == 3)
        m_nLevel = 2;
    if (!someLoaded && m_nLevel > 1)
        m_nLevel = 1;
    SetControlState(kReapplyLevel);
}

void CMainDialog::OnLoadFile()
{
    if (!m_pTarget || m_pTarget->GetModuleCount() == 0) {
        AfxMessageBox("Invalid Target Selected", MB_OK);
        return;
    }
    CString filter;
    // The return value says whether the target accepts several files at once; an empty filter
    // means the dialog is not shown.
    BOOL multi = m_pTarget->GetFileFilter(filter);
    if (filter.IsEmpty())
        return;

    DWORD flags = kFileDialogFlags | (multi ? OFN_ALLOWMULTISELECT : 0);
    CFileDialog dialog(TRUE, NULL, NULL, flags, filter, this);
    dialog.SetFileNameBufferSize(kFileNameBufferSize);
    if (dialog.DoModal() != IDOK)
        return;

    CWaitCursor wait;
    POSITION position = dialog.GetStartPosition();
    while (position) {
        CString chosen = dialog.GetNextPathName(position);
        CString path = chosen;
        // The target may turn the chosen name into a wildcard pattern, which LoadMatches expands;
        // `chosen` keeps the name as the user picked it.
        m_pTarget->FixFileName(path);
        if (!LoadMatches(chosen, path))
            break;
    }
    // Also after a path that matched nothing: files loaded earlier in this command are in
    // the target, and the list should say so at once.
    RefreshModuleList();
}

BOOL CMainDialog::LoadMatches(const CString& chosen, const CString& path)
{
    // '*' and '?' are legal in names here: a chosen name is opened as it is, and only wildcards
    // that the target put in (the set of banked files) are searched for. Where the chosen name
    // has some of its own, the two cannot be told apart, and the chosen file alone is loaded.
    // Folders are never searched for, whatever their names hold.
    auto hasWildcards = [](const CString& text) { return text.Mid(text.ReverseFind('/') + 1).FindOneOf("*?") >= 0; };
    // Example: chosen a.hex, path a*.hex searches the pattern. Chosen a*.hex loads that file by
    // its literal name.
    BOOL pattern = hasWildcards(path) && !hasWildcards(chosen);
    CFileFind finder;
    // Cleared so that the message shows only the cause from this search.
    CFailureDetail::Clear();
    if (!(pattern ? finder.FindFileSpelledLike(path, chosen) : finder.FindFile(chosen, CFileFind::findLiteral))) {
        ShowFileMessage("Unable to find specified file \xC2\xAB%s\xC2\xBB", path);
        return FALSE;
    }
    BOOL more = TRUE;
    while (more) {
        // FindNextFile must run before the first GetFilePath. Its result says whether another
        // match follows, so the loop still handles the last match.
        more = finder.FindNextFile();
        CString file = finder.GetFilePath();
        // A target with one module loads everything into block 0. Otherwise the target picks the
        // block, and -1 quietly ends this path's remaining matches.
        int block = m_pTarget->GetModuleCount() < 2 ? 0 : m_pTarget->SelectModuleForFile(file);
        if (block == -1)
            break;
        CFailureDetail::Clear();
        if (!m_pTarget->LoadModule(block, file)) {
            ShowFileMessage("Unable to load specified file \xC2\xAB%s\xC2\xBB", file);
            // A failed load ends only this path's matches; TRUE is still returned, so Load File
            // goes on with the next chosen name.
            break;
        }
    }
    finder.Close();
    return TRUE;
}

void CMainDialog::OnSaveBuffer()
{
    if (!m_pTarget)
        return;
    CString path;
    if (!BrowseForFile(&path, kSaveFilter, kSaveBufferFlags))
        return;
    CWaitCursor wait;
    if (!m_pTarget->SaveBuffer(path))
        AfxMessageBox("Error - Unable to save the buffer", MB_OK);
}

BOOL CMainDialog::BrowseForFile(CString* path, LPCSTR filter, int flags)
{
    if (!path || !filter || !*filter)
        return FALSE;
    // A non-negative flags value opens an open box; kSaveBufferFlags is negative, so Save Buffer
    // gets a save box. Either way the common flags are added after the sign bit is removed.
    BOOL open = flags >= 0;
    DWORD dialogFlags = ((DWORD)flags & 0x7FFFFFFFu) | kFileDialogFlags;
    // "HEX" is the default extension, added when the typed name has none.
    CFileDialog dialog(open, "HEX", NULL, dialogFlags, filter, this);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    *path = dialog.GetPathName();
    return TRUE;
}

std::vector<int> CMainDialog::SelectedModuleRows() const
{
    // A single-selection list returns LB_ERR here, which is also treated as no selection.
    int count = m_lbModules.GetSelCount();
    if (count <= 0)
        return {};
    std::vector<int> rows(count);
    // Trimmed to the count GetSelItems actually returned.
    rows.resize(m_lbModules.GetSelItems(count, rows.data()));
    return rows;
}

void CMainDialog::OnViewBuffer()
{
    // Saved because SetControlState(0) overwrites m_nLevel; every control stays disabled while the
    // viewer is open.
    BYTE level = m_nLevel;
    SetControlState(0);
    std::vector<int> rows = SelectedModuleRows();
    // The viewer gets the first selected row index as it stands, header row included, or 0 when
    // nothing is selected.
    CViewBuffer viewer(m_pTarget, rows.empty() ? 0 : rows.front());
    viewer.DoModal();
    SetControlState(level);
}

void CMainDialog::OnClearBuffer()
{
    if (!m_pTarget) {
        RefreshModuleList();
        return;
    }
    std::vector<int> rows = SelectedModuleRows();
    // Only a multi-module target with some rows selected asks; Cancel clears nothing, and the
    // whole-buffer choice empties rows so that everything is cleared.
    if (!rows.empty() && m_pTarget->GetModuleCount() > 1) {
        CClearChoice choice(this);
        if (choice.DoModal() != IDOK)
            return;
        if (choice.GetChoice() == CClearChoice::choiceWholeBuffer)
            rows.clear();
    }

    CWaitCursor wait;
    if (rows.empty()) {
        m_pTarget->ClearModule(-1);
    } else {
        // Row 0 is the header and is skipped; row r clears module r - 1. Example: rows {0, 2}
        // clear module 1 only.
        for (int row : rows)
            if (row > 0)
                m_pTarget->ClearModule(row - 1);
    }
    RefreshModuleList();
}

void CMainDialog::OnOptions()
{
    if (!m_pTarget)
        return;
    // A target that returns 1 shows its own options; any other value opens the shared options
    // dialog for the target's id.
    if (m_pTarget->HasOptions() == 1) {
        m_pTarget->ShowOptions();
        return;
    }
    CTargetOptions options(m_pTarget->GetId(), this);
    options.DoModal();
}

void CMainDialog::OnProgram()
{
    if (!m_pTarget)
        return;
    SetControlState(0);
    // Everything is disabled, then the bar alone is enabled for the target to drive through
    // GetProgressCtrl.
    m_progress.EnableWindow(TRUE);

    CString resource;
    int selection = m_cbResources.GetCurSel();
    // With no resource selected, Program receives an empty name.
    if (selection != CB_ERR)
        m_cbResources.GetLBText(selection, resource);
    CString message;
    // Both records are cleared so that only causes from this run are added to the message.
    CPortOpenFailure::ClearLast();
    CFailureDetail::Clear();
    BOOL ok = m_pTarget->Program(resource, &message);
    // The target's text stays as it is; a port that would not open adds which device it was
    // and why, which the target cannot know, and any other cause the run recorded comes the
    // same way.
    const CPortOpenFailure& reason = CPortOpenFailure::GetLast();
    // On failure a port that would not open takes precedence over other recorded detail. On
    // success the target's message is shown as it is, with the information icon.
    if (!ok && reason.IsSet())
        message += "\n" + reason.Describe();
    else if (!ok)
        message = CFailureDetail::AddTo(message);
    AfxMessageBox(message, ok ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    // Level 3 is stored and applied after any run, whatever the level was before; the progress
    // display also goes back to idle.
    SetControlState(3);
}

void CMainDialog::OnSysCommand(UINT id, LPARAM lParam)
{
    // The low four bits belong to the window manager, so they are masked off before comparing;
    // ID_HELP is compared whole.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutBox about;
        about.DoModal();
    } else if (id == ID_HELP) {
        // The help index item opens the contents of the whole file; F1 still opens this
        // dialog's own topic.
        WinHelp(0, HELP_FINDER);
    } else {
        CHelpDlg::OnSysCommand(id, lParam);
    }
}

// Most desktops draw a minimised window's icon themselves; this draws it wherever the window
// itself is painted while minimised.
void CMainDialog::OnPaint()
{
    if (!IsIconic()) {
        CHelpDlg::OnPaint();
        return;
    }
    CPaintDC dc(this);
    // The background is erased through the paint DC before the icon is drawn.
    SendMessage(WM_ICONERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    RECT rect;
    GetClientRect(&rect);
    // Centres the icon. Example: 36-pixel client and 32-pixel icon give (36 - 32 + 1) / 2 = 2.
    int x = (rect.right - rect.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CMainDialog::OnQueryDragIcon()
{
    // HCURSOR is a typedef of HICON here, so the icon handle serves as the drag cursor as it is.
    return (HCURSOR)m_hIcon;
}
