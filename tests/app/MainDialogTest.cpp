/*
 * Tests the main dialog by running it modally under a script. Run registers a handler for
 * IDD_MAIN_DIALOG that receives a driver, runs the test body inside the open dialog, then presses
 * Escape so DoModal returns IDCANCEL. The fixture's recording target logs each call the dialog
 * makes on it, and the scripted UI answers file and message boxes in the order they are expected.
 * The help service logs help requests, and the temp folder holds real files to load. Level turns
 * the enabled state of three control groups into a number from 0 to 3, and two subclasses add
 * banked wildcard loads and Clear Buffer cases.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "app/MainDialog.h"
#include "app/QuilletApp.h"
#include "platform/qt/WidgetHandle.h"
#include "platform/testing/DialogDriver.h"
#include "platform/wnd/IconResource.h"
#include "platform/wnd/Menu.h"
#include "platform/testing/ModalScript.h"
#include "platform/testing/VirtualClock.h"
#include "res/resource.h"
#include "tests/support/ListEntries.h"
#include "tests/support/RecordingHelpService.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScopedDelayFactor.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

namespace {

using Strings = std::vector<std::string>;

const BYTE kTestId = 3;
const char kTestName[] = "Recording Test Target";
// Row 0 of the module list is always this header, so list row n shows module n-1.
const char kHeader[] = "Description\tData";
// Every open dialog carries these flags; kMultiFlags applies whenever the target allows
// multi-select, and m_bMultiSelect FALSE falls back to kOpenFlags.
const DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
const DWORD kMultiFlags = kOpenFlags | OFN_ALLOWMULTISELECT;

// Builds the exact text of a failure message: the fixed wording, then the path between the quote
// marks the dialog puts around it.
CString Quoted(const char* text, const std::string& path)
{
    return CString(text) + " \xC2\xAB" + path.c_str() + "\xC2\xBB";
}

class MainDialogTest : public ::testing::Test {
protected:
    // This target appears in the target combo under kTestName with kTestId as its item data, as
    // the first test checks.
    MainDialogTest() : m_target(kTestId, kTestName) {}

    // The options are global and pick the start-up target, so they are reset on both sides to keep
    // one test's target from leaking into the next.
    void SetUp() override { theApp.m_dwOptions = 0; }
    void TearDown() override { theApp.m_dwOptions = 0; }

    // Runs the main dialog; `body` drives it, then Esc closes it.
    void Run(std::function<void(CMainDialog&, CDialogDriver&)> body)
    {
        // The handler must be registered before DoModal, because the script runs it when the
        // dialog with this id opens. The Escape it sends ends the dialog with IDCANCEL, and
        // VerifyAndClear then checks that every expected dialog actually opened.
        m_script.Expect(IDD_MAIN_DIALOG, [&](CDialog& dialog) {
            CDialogDriver driver(dialog);
            body((CMainDialog&)dialog, driver);
            EXPECT_TRUE(driver.PressKey(VK_ESCAPE));
        });
        CMainDialog main;
        EXPECT_EQ(IDCANCEL, main.DoModal());
        m_script.VerifyAndClear();
    }

    // Selects the test target as the user would and forgets the calls that made.
    void Choose(CDialogDriver& driver)
    {
        // Selecting a target itself calls the target (LoadOptions, ClearModule(-1)), so the log is
        // cleared afterwards and later checks see only the calls caused by the test's own actions.
        ASSERT_TRUE(driver.SelectText(IDC_TARGET_TYPE, kTestName));
        m_target.ClearCalls();
    }

    static Strings Rows(CDialog& dialog) { return ListEntries(dialog, IDC_MODULE_LIST); }

    // The level the enabled controls show, or -1 if they fit no level.
    static int Level(CDialogDriver& driver)
    {
        // Gives 0 when no control of the group is enabled, 1 when all are, and -1 when the group
        // is mixed; for example, Save and View on with Clear off gives -1.
        auto all = [&](std::initializer_list<int> ids) {
            int on = 0;
            for (int id : ids)
                on += driver.IsEnabled(id) ? 1 : 0;
            return on == 0 ? 0 : on == (int)ids.size() ? 1 : -1;
        };
        int one = all({IDC_COMMS_RESOURCE, IDC_LOAD_FILE, IDC_MODULE_LIST});
        int two = all({IDC_SAVE_BUFFER, IDC_VIEW_BUFFER, IDC_CLEAR_BUFFER});
        int three = all({IDC_PROGRAM});
        // The groups nest: a higher group may be on only when the group below it is, and the
        // target list must stay enabled. One=1, two=1, three=0 gives level 2, while two=1 with
        // one=0 gives -1.
        if (one < 0 || two < 0 || !driver.IsEnabled(IDC_TARGET_TYPE) || two > one || three > two)
            return -1;
        return one + two + three;
    }

    // The first row replaces any earlier selection and each later one extends it, so afterwards
    // exactly the listed rows are selected.
    static void SelectRows(CDialogDriver& driver, std::vector<int> rows)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_TRUE(driver.SelectListItem(IDC_MODULE_LIST, rows[i], i > 0));
    }

    CScopedDelayFactor m_delayFactor;  // the real calibration takes over a second
    CModalScript m_script;
    CScriptedUi m_ui;
    CRecordingHelpService m_help;
    CRecordingTarget m_target;
    CTempFolder m_folder;
};

TEST_F(MainDialogTest, OpensWithOnlyTheTargetListWhenNoStartupTarget)
{
    theApp.m_dwOptions = 0xEE;  // names no target
    Run([&](CMainDialog& dialog, CDialogDriver& driver) {
        // Only the target list is enabled: no module controls, no options and no progress bar.
        EXPECT_EQ(0, Level(driver));
        EXPECT_FALSE(driver.IsEnabled(IDC_OPTIONS));
        EXPECT_FALSE(driver.IsEnabled(IDC_PROGRESS));
        CComboBox* targets = (CComboBox*)dialog.GetDlgItem(IDC_TARGET_TYPE);
        // No target is preselected, which is why no target call is expected below.
        EXPECT_EQ(CB_ERR, targets->GetCurSel());
        int index = targets->FindStringExact(-1, kTestName);
        ASSERT_NE(CB_ERR, index);
        EXPECT_EQ((DWORD_PTR)kTestId, targets->GetItemData(index));
        EXPECT_EQ(0, ((CComboBox*)dialog.GetDlgItem(IDC_COMMS_RESOURCE))->GetCount());
        EXPECT_EQ(Strings{kHeader}, Rows(dialog));
        EXPECT_EQ("Program Action Progress", driver.Text(IDC_PROGRESS_TEXT));
        EXPECT_EQ("&Program", driver.Text(IDC_PROGRAM));
    });
    EXPECT_TRUE(m_target.Calls().empty());
}

TEST_F(MainDialogTest, StartupTargetFromOptionsIsSelectedAndPrepared)
{
    // The low byte carries the target's id; the test's success shows that the bits above it do not
    // stop the start-up selection.
    theApp.m_dwOptions = 0x4400 | kTestId;
    Run([&](CMainDialog&, CDialogDriver& driver) {
        EXPECT_EQ(kTestName, driver.Text(IDC_TARGET_TYPE));
        EXPECT_EQ("COM1:", driver.Text(IDC_COMMS_RESOURCE)) << "first of the sorted list";
        EXPECT_EQ(1, Level(driver));
        EXPECT_TRUE(driver.IsEnabled(IDC_OPTIONS));
    });
    // Preparing the start-up target loads its options first, then clears every module once, where
    // -1 means all modules, as in the Clear Buffer tests.
    EXPECT_EQ("LoadOptions", m_target.Calls().at(0));
    EXPECT_EQ(Strings{"ClearModule(-1)"}, m_target.CallsStartingWith("ClearModule"));
}

TEST_F(MainDialogTest, ChoosingATargetCalibratesTheDelay)
{
    // A tick each reading: too few loops fit the counted second, so the calibration ends at
    // once with the factor 1.
    struct CTickPerRead : CVirtualClock {
        uint64_t NowMilliseconds() override
        {
            Advance(1);
            return CVirtualClock::NowMilliseconds();
        }
    } clock;
    CScopedClock scope(clock);
    // Starting at factor 0 makes the change to 1 prove that choosing a target ran the calibration;
    // both scopes restore the previous clock and factor.
    CScopedDelayFactor uncalibrated(0);
    theApp.m_dwOptions = 0xEE;  // names no target
    Run([&](CMainDialog&, CDialogDriver& driver) {
        EXPECT_EQ(0u, CTargetBase::s_nDelayFactor);
        Choose(driver);
        EXPECT_EQ(1u, CTargetBase::s_nDelayFactor);
    });
}

TEST_F(MainDialogTest, WindowMenuOffersAboutAndHelpIndexAndHelpFollowsTheDialog)
{
    Run([&](CMainDialog& dialog, CDialogDriver& driver) {
        CMenu* menu = dialog.GetSystemMenu(FALSE);
        ASSERT_NE(nullptr, menu);
        CString text;
        menu->GetMenuString(IDM_ABOUTBOX, text, MF_BYCOMMAND);
        EXPECT_EQ("&About Brenlow FLASH Programmer", text);
        menu->GetMenuString(ID_HELP, text, MF_BYCOMMAND);
        EXPECT_EQ("Brenlow FLASH Programmer Help Index", text);

        // The About box is closed with OK as soon as it opens; RunCount below confirms it opened
        // exactly once.
        m_script.Expect(IDD_ABOUTBOX, [](CDialog& about) { about.EndDialog(IDOK); });
        EXPECT_TRUE(driver.SystemMenu(IDM_ABOUTBOX));
        // Drops any help calls made so far, so the three checked below come only from the actions
        // that follow.
        m_help.Clear();
        EXPECT_TRUE(driver.SystemMenu(ID_HELP));
        EXPECT_TRUE(driver.PressKey(VK_F1));
        // Level 3 enables Program, the control that the context-help click lands on.
        dialog.SetControlState(3);
        EXPECT_TRUE(driver.PressKey(VK_F1, TRUE));
        EXPECT_TRUE(driver.ContextHelpClick(IDC_PROGRAM));
        ASSERT_EQ(3u, m_help.Calls().size());
        EXPECT_EQ(CRecordingHelpService::Index, m_help.Calls()[0].kind) << "the help index opens the contents";
        EXPECT_EQ(CRecordingHelpService::Topic, m_help.Calls()[1].kind);
        EXPECT_EQ(0x20066u, m_help.Calls()[1].contextId);
        EXPECT_EQ(CRecordingHelpService::Popup, m_help.Calls()[2].kind);
        EXPECT_EQ(0x80660411u, m_help.Calls()[2].contextId) << "Program carries control 1041's id";
    });
    EXPECT_EQ(1, m_script.RunCount(IDD_ABOUTBOX));
    // Closing the dialog ends the help session, so the quit request is the last help call logged.
    EXPECT_EQ(CRecordingHelpService::Quit_, m_help.Calls().back().kind);
}

TEST_F(MainDialogTest, LevelFollowsLoadOptionsLoadedModulesAndCanProgram)
{
    std::string file = m_folder.Write("one.hex");
    CRecordingTarget other(kTestId + 1, "Another Test Target");
    // This target reports no load options, so selecting it stays at level 0 but still enables
    // Options. m_nCanProgram 0 keeps a loaded buffer at level 2 until it becomes 1.
    other.m_nLoadOptions = 0;
    m_target.m_nCanProgram = 0;
    Run([&](CMainDialog& dialog, CDialogDriver& driver) {
        ASSERT_TRUE(driver.SelectText(IDC_TARGET_TYPE, "Another Test Target"));
        EXPECT_EQ(0, Level(driver));
        EXPECT_TRUE(driver.IsEnabled(IDC_OPTIONS));

        Choose(driver);
        EXPECT_EQ((Strings{kHeader, "Module 0\tNo"}), Rows(dialog));
        m_ui.ExpectOpenFile(m_target.m_strFilter, kMultiFlags, {file.c_str()});
        driver.Click(IDC_LOAD_FILE);
        EXPECT_EQ((Strings{kHeader, "Module 0\tYes"}), Rows(dialog));
        EXPECT_EQ(2, Level(driver));

        m_target.m_nCanProgram = 1;
        m_ui.ExpectOpenFile(m_target.m_strFilter, kMultiFlags, {file.c_str()});
        driver.Click(IDC_LOAD_FILE);
        EXPECT_EQ(3, Level(driver));

        m_target.m_nCanProgram = 0;
        driver.Click(IDC_CLEAR_BUFFER);
        EXPECT_EQ(1, Level(driver));

        dialog.SetControlState(2);  // as a target may
        // 255 leaves the level where the previous call put it, while 9 below is taken as 3.
        dialog.SetControlState(255);
        EXPECT_EQ(2, Level(driver));
        dialog.SetControlState(9);
        EXPECT_EQ(3, Level(driver)) << "levels above 3 act as 3";
    });
    // Switching from this target to the test target clears this target's modules once, with -1
    // meaning all of them.
    EXPECT_EQ(Strings{"ClearModule(-1)"}, other.CallsStartingWith("ClearModule"));
}

TEST_F(MainDialogTest, LoadFileRefusesTargetsWithoutModulesAndSkipsEmptyFilters)
{
    // A target with no modules gets the message instead of a file dialog. The empty filter that
    // follows expects no dialog at all, and the cancelled single-select dialog loads nothing.
    m_target.SetModules({});
    Run([&](CMainDialog&, CDialogDriver& driver) {
        Choose(driver);
        m_ui.ExpectMessage("Invalid Target Selected", MB_OK, IDOK);
        driver.Click(IDC_LOAD_FILE);
        m_target.SetModules({"Code"});
        m_target.m_strFilter = "";
        driver.Click(IDC_LOAD_FILE);
        m_target.m_strFilter = "Hex|*.hex||";
        m_target.m_bMultiSelect = FALSE;
        m_ui.ExpectOpenFile("Hex|*.hex||", kOpenFlags, {});
        driver.Click(IDC_LOAD_FILE);
    });
    EXPECT_TRUE(m_target.CallsStartingWith("LoadModule").empty());
}

TEST_F(MainDialogTest, OneModuleTargetTakesEveryFileWithoutBeingAsked)
{
    std::string a = m_folder.Write("a.hex"), b = m_folder.Write("b.hex");
    Run([&](CMainDialog&, CDialogDriver& driver) {
        Choose(driver);
        m_ui.ExpectOpenFile(m_target.m_strFilter, kMultiFlags, {a.c_str(), b.c_str()});
        driver.Click(IDC_LOAD_FILE);
    });
    // With a single module every chosen file goes to module 0, so the target is never asked to
    // pick a module.
    EXPECT_TRUE(m_target.CallsStartingWith("SelectModuleForFile").empty());
    EXPECT_EQ((Strings{"LoadModule(0," + a + ")", "LoadModule(0," + b + ")"}),
              m_target.CallsStartingWith("LoadModule"));
}

TEST_F(MainDialogTest, MissingSecondFileEndsTheCommandAfterTheFirst)
{
    m_target.SetModules({"Code", "Data"});
    // The target places the first file in module 1 (Data). The missing second file is reported,
    // and the third is never tried, even though it exists.
    m_target.m_nDefaultSelection = 1;
    std::string first = m_folder.Write("first.hex"), third = m_folder.Write("third.hex");
    std::string missing = m_folder / "second.hex";
    Run([&](CMainDialog& dialog, CDialogDriver& driver) {
        Choose(driver);
        m_ui.ExpectOpenFile(m_target.m_strFilter, kMultiFlags, {first.c_str(), missing.c_str(), third.c_str()});
        m_ui.ExpectMessage(Quoted("Unable to find specified file", missing), MB_OK, IDOK);
        driver.Click(IDC_LOAD_FILE);
        EXPECT_EQ((Strings{kHeader, "Code\tNo", "Data\tYes"}), Rows(dialog));
    });
    EXPECT_EQ(Strings{"LoadModule(1," + first + ")"}, m_target.CallsStartingWith("LoadModule"));
    EXPECT_EQ(Strings{"SelectModuleForFile(" + first + ")"}, m_target.CallsStartingWith("SelectModuleForFile"));
}

// '*' and '?' are legal in names: only a pattern that the target makes is expanded, and a
// name it merely upper-cased still opens the file that was chosen.
TEST_F(MainDialogTest, ChosenNamesOpenAsTheyAreAndOnlyTheTargetsPatternExpands)
{
    // Both spellings of each bank exist, so the cases show which spelling a target's pattern picks
    // up.
    const Strings banks = {"prog.h00", "prog.h01", "PROG.H00", "PROG.H01"};
    struct Case {
        Strings files;
        const char* chosen;
        // The cases expect the following. A name with no fix opens as it stands, even with '?' in
        // it. An upper-cased fix still opens the chosen spelling. When both spellings exist, the
        // pattern's matches follow the chosen file's spelling, and when only the other spelling
        // exists, those files load. A '?' in the folder name stays literal.
        const char* fixed;  // what FixFileName makes of it; NULL: unchanged
        Strings loaded;
    } cases[] = {
        {{"fw?.bin", "fw1.bin", "fwz.bin"}, "fw?.bin", NULL, {"fw?.bin"}},
        {{"pr*g.hex", "prog.hex"}, "pr*g.hex", "PR*G.HEX", {"pr*g.hex"}},
        {{"prog.hex", "PROG.HEX"}, "prog.hex", "PROG.HEX", {"prog.hex"}},
        {banks, "prog.h00", "PROG.H*", {"prog.h00", "prog.h01"}},
        {banks, "PROG.H00", "PROG.H*", {"PROG.H00", "PROG.H01"}},
        {{"PROG.H00", "PROG.H01"}, "prog.h00", "PROG.H*", {"PROG.H00", "PROG.H01"}},
        {{"v?/prog.h00", "v?/prog.h01"}, "v?/prog.h00", "v?/PROG.H*", {"v?/prog.h00", "v?/prog.h01"}},
        // Its own wildcards and the target's cannot be told apart: the chosen file alone.
        {{"fw?.h00", "fw?.h01", "fw1.h00"}, "fw?.h00", "FW?.H*", {"fw?.h00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Each case gets its own folder, so files written for one case can never match another
        // case's pattern.
        CTempFolder folder;
        for (const std::string& name : c.files)
            folder.Write(name);
        // Cleared for each case, so a case without a fix leaves the chosen name unchanged.
        m_target.m_fixes.clear();
        if (c.fixed)
            m_target.m_fixes[folder / c.chosen] = folder / c.fixed;
        Run([&](CMainDialog&, CDialogDriver& driver) {
            Choose(driver);
            m_ui.ExpectOpenFile(m_target.m_strFilter, kMultiFlags, {(folder / c.chosen).c_str()});
            driver.Click(IDC_LOAD_FILE);
        });
        Strings expected;
        for (const std::string& name : c.loaded)
            expected.push_back("LoadModule(0," + folder / name + ")");
        EXPECT_EQ(expected, m_target.CallsStartingWith("LoadModule"));
    }
}

class WildcardLoadTest : public MainDialogTest {
protected:
    void SetUp() override
    {
        MainDialogTest::SetUp();
        // Two modules, so the target picks a module for each file. The banks are written
        // upper-case while the fix below is lower-case, so the pattern must still reach every
        // bank.
        m_target.SetModules({"Bank", "Stub"});
        for (int bank = 0; bank < 4; ++bank)
            m_banks.push_back(m_folder.Write("IMAGE.H0" + std::to_string(bank)));
        m_other = m_folder.Write("other.hex");
        // The target turns the first bank into a pattern for all of them, as banked images need.
        m_target.m_fixes[m_banks[0]] = m_folder / "image.h*";
    }

    // Loads the first bank and then another file; `failure` is the message expected between.
    void Load(const CString& failure = "")
    {
        // The first bank is chosen together with another file, which shows that a bank failure
        // ends only that bank's path and not the whole command.
        Run([&](CMainDialog&, CDialogDriver& driver) {
            Choose(driver);
            m_ui.ExpectOpenFile(m_target.m_strFilter, kMultiFlags, {m_banks[0].c_str(), m_other.c_str()});
            if (!failure.IsEmpty())
                m_ui.ExpectMessage(failure, MB_OK, IDOK);
            driver.Click(IDC_LOAD_FILE);
        });
    }

    // Expected log: the listed banks in order, then the other file, which loads in every case.
    Strings Loaded(std::initializer_list<int> banks)
    {
        Strings calls;
        for (int bank : banks)
            calls.push_back("LoadModule(0," + m_banks[bank] + ")");
        calls.push_back("LoadModule(0," + m_other + ")");
        return calls;
    }

    Strings m_banks;
    std::string m_other;
};

TEST_F(WildcardLoadTest, PatternLoadsEveryMatchInNameOrder)
{
    Load();
    EXPECT_EQ(Loaded({0, 1, 2, 3}), m_target.CallsStartingWith("LoadModule"));
}

TEST_F(WildcardLoadTest, RefusedMatchSilentlySkipsTheRestOfThatPath)
{
    // Selection -1 refuses bank 2, so banks 2 and 3 are skipped without a message, and the other
    // file still loads afterwards.
    m_target.m_selections[m_banks[2]] = -1;
    Load();
    EXPECT_EQ(Loaded({0, 1}), m_target.CallsStartingWith("LoadModule"));
}

TEST_F(WildcardLoadTest, FailedMatchIsReportedWithItsFullPathAndSkipsTheRest)
{
    // Bank 1 is attempted and logged but fails, so it is reported with its full path, banks 2 and
    // 3 are skipped, and the other file still loads.
    m_target.m_loadResults[m_banks[1]] = FALSE;
    Load(Quoted("Unable to load specified file", m_banks[1]));
    EXPECT_EQ(Loaded({0, 1}), m_target.CallsStartingWith("LoadModule"));
}

// --- Clear Buffer ---

class ClearBufferTest : public MainDialogTest {
protected:
    // Loads every module, selects `rows` and presses Clear Buffer; `choice` answers the
    // choice dialog when one is expected.
    void Clear(std::vector<int> rows, std::function<void(CDialogDriver&)> choice = {})
    {
        Run([&](CMainDialog& dialog, CDialogDriver& driver) {
            Choose(driver);
            // Every module is marked loaded and level 2 is set, so Clear Buffer is enabled
            // whatever rows are selected.
            m_target.m_loaded.assign(m_target.m_moduleNames.size(), true);
            dialog.SetControlState(2);
            SelectRows(driver, rows);
            // The choice dialog's handler is registered only when a choice is passed, so tests
            // without one expect the click to clear without asking.
            if (choice)
                m_script.Expect(IDD_CLEAR_CHOICE, [&](CDialog& open) {
                    CDialogDriver choiceDriver(open);
                    choice(choiceDriver);
                });
            // Cleared afterwards sees only the calls made by the Clear Buffer click.
            m_target.ClearCalls();
            driver.Click(IDC_CLEAR_BUFFER);
        });
    }

    Strings Cleared() const { return m_target.CallsStartingWith("ClearModule"); }
};

TEST_F(ClearBufferTest, NoSelectionClearsEverythingWithoutAsking)
{
    m_target.SetModules({"A", "B", "C"});
    Clear({});
    EXPECT_EQ(Strings{"ClearModule(-1)"}, Cleared());
}

TEST_F(ClearBufferTest, HeaderRowAloneClearsNothing)
{
    // With the default modules, the header row alone opens no choice; nothing is cleared, but the
    // module list is still rebuilt.
    Clear({0});
    EXPECT_TRUE(Cleared().empty());
    EXPECT_FALSE(m_target.CallsStartingWith("GetModuleName").empty()) << "the list is rebuilt";

    m_target.SetModules({"A", "B"});
    Clear({0}, [](CDialogDriver& d) { d.Click(IDC_CLEAR_SELECTED); });
    EXPECT_TRUE(Cleared().empty());
}

TEST_F(ClearBufferTest, ChoiceClearsTheSelectedModulesInOrderOrEverything)
{
    m_target.SetModules({"A", "B", "C"});
    // Rows 3 and 1 are modules 2 and 0. They are cleared in ascending module order, whatever order
    // the rows were selected in.
    Clear({3, 1}, [](CDialogDriver& d) { d.Click(IDC_CLEAR_SELECTED); });
    EXPECT_EQ((Strings{"ClearModule(0)", "ClearModule(2)"}), Cleared());
    Clear({2}, [](CDialogDriver& d) { d.Click(IDC_CLEAR_WHOLE); });
    EXPECT_EQ(Strings{"ClearModule(-1)"}, Cleared());
}

TEST_F(ClearBufferTest, CancelledChoiceClearsNothingAndKeepsTheList)
{
    m_target.SetModules({"A", "B"});
    Clear({1}, [](CDialogDriver& d) { d.PressKey(VK_ESCAPE); });
    EXPECT_TRUE(Cleared().empty());
    // Cancelling leaves the list as it was; no module name is read again.
    EXPECT_TRUE(m_target.CallsStartingWith("GetModuleName").empty());
}

// --- Program, Save, View, Options ---

TEST_F(MainDialogTest, ProgramRunsAtLevelZeroWithTheBarAndEndsAtLevelThree)
{
    Run([&](CMainDialog& dialog, CDialogDriver& driver) {
        Choose(driver);
        dialog.SetControlState(3);
        // The ports are sorted, so index 1 is COM2:, the port that Program receives below.
        ASSERT_TRUE(driver.Select(IDC_COMMS_RESOURCE, 1));
        // Runs during the target's Program call: everything is disabled except the running
        // progress bar, whose position and text the dialog must reset afterwards.
        m_target.m_onProgram = [&] {
            EXPECT_EQ(0, Level(driver));
            EXPECT_TRUE(driver.IsEnabled(IDC_PROGRESS));
            dialog.GetProgressCtrl()->SetPos(70);
            dialog.GetProgressText()->SetWindowText("Programming FLASH");
        };
        m_ui.ExpectMessage("Programming complete", MB_ICONINFORMATION, IDOK);
        driver.Click(IDC_PROGRAM);
        EXPECT_EQ(3, Level(driver));
        EXPECT_FALSE(driver.IsEnabled(IDC_PROGRESS));
        EXPECT_EQ(0, dialog.GetProgressCtrl()->GetPos());
        EXPECT_EQ("Program Action Progress", driver.Text(IDC_PROGRESS_TEXT));

        // On failure the target's own message is shown with an exclamation icon, and the level
        // still returns to 3.
        m_target.m_bProgramResult = FALSE;
        m_target.m_strProgramMessage = "Failed to communicate with device";
        m_ui.ExpectMessage("Failed to communicate with device", MB_ICONEXCLAMATION, IDOK);
        driver.Click(IDC_PROGRAM);
        EXPECT_EQ(3, Level(driver));
    });
    EXPECT_EQ((Strings{"Program(COM2:)", "Program(COM2:)"}), m_target.CallsStartingWith("Program"));
}

TEST_F(MainDialogTest, SaveBufferUsesASaveDialogAndReportsFailure)
{
    const char filter[] = "Intel Hex Files (*.hex)|*.hex|.bin Files|*.bin|All Files (*.*)|*.*||";
    m_target.m_bSaveResult = FALSE;
    std::string path = m_folder / "out.hex";
    Run([&](CMainDialog& dialog, CDialogDriver& driver) {
        Choose(driver);
        dialog.SetControlState(2);
        // The save dialog asks before it replaces an existing file.
        m_ui.ExpectSaveFile(filter, kOpenFlags | OFN_OVERWRITEPROMPT, "");
        driver.Click(IDC_SAVE_BUFFER);
        m_ui.ExpectSaveFile(filter, kOpenFlags | OFN_OVERWRITEPROMPT, path.c_str());
        m_ui.ExpectMessage("Error - Unable to save the buffer", MB_OK, IDOK);
        driver.Click(IDC_SAVE_BUFFER);
        EXPECT_EQ("HEX", m_ui.LastFileRequest().defaultExtension);
        EXPECT_EQ(2, Level(driver));
    });
    EXPECT_EQ(Strings{"SaveBuffer(" + path + ")"}, m_target.CallsStartingWith("SaveBuffer"));
}

TEST_F(MainDialogTest, BrowseForFileRefusesMissingArgumentsAndOpensForPositiveFlags)
{
    std::string path = m_folder.Write("stub.hex");
    Run([&](CMainDialog& dialog, CDialogDriver&) {
        CString chosen = "unchanged";
        // A missing output string, or a missing or empty filter, returns FALSE without opening a
        // dialog.
        EXPECT_FALSE(dialog.BrowseForFile(NULL, "A|*.a||", 0));
        EXPECT_FALSE(dialog.BrowseForFile(&chosen, NULL, 0));
        EXPECT_FALSE(dialog.BrowseForFile(&chosen, "", 0));
        m_ui.ExpectOpenFile("A|*.a||", kOpenFlags | OFN_NOCHANGEDIR, {});
        // The caller's flags are added to kOpenFlags; a cancelled dialog returns FALSE and leaves
        // the string untouched.
        EXPECT_FALSE(dialog.BrowseForFile(&chosen, "A|*.a||", OFN_NOCHANGEDIR));
        EXPECT_EQ("unchanged", chosen);
        m_ui.ExpectOpenFile("A|*.a||", kOpenFlags | OFN_NOCHANGEDIR, {path.c_str()});
        EXPECT_TRUE(dialog.BrowseForFile(&chosen, "A|*.a||", OFN_NOCHANGEDIR));
        EXPECT_EQ(path, chosen.str());
    });
}

TEST_F(MainDialogTest, ViewBufferOpensOnTheLowestSelectedRowAtLevelZero)
{
    m_target.SetModules({"A", "B", "C"});
    m_target.m_images[1] = {1, 2, 3};
    Run([&](CMainDialog& dialog, CDialogDriver& driver) {
        Choose(driver);
        dialog.SetControlState(3);
        // Rows 3 and 2 are selected, and the lowest, row 2, is module 1. That is the area the
        // viewer starts on and the only image it asks for.
        SelectRows(driver, {3, 2});
        m_script.Expect(IDD_VIEW_BUFFER, [&](CDialog& viewer) {
            // The main dialog stays at level 0 while the viewer is open, then returns to 3.
            EXPECT_EQ(0, Level(driver));
            EXPECT_EQ(1, ((CComboBox*)viewer.GetDlgItem(IDC_VIEW_AREA))->GetCurSel());
            viewer.EndDialog(IDCANCEL);
        });
        driver.Click(IDC_VIEW_BUFFER);
        EXPECT_EQ(3, Level(driver));
    });
    EXPECT_EQ(Strings{"GetModuleImage(1)"}, m_target.CallsStartingWith("GetModuleImage"));
}

TEST_F(MainDialogTest, OptionsOpensTheTargetsOwnDialogOrTheGenericOne)
{
    Run([&](CMainDialog&, CDialogDriver& driver) {
        Choose(driver);
        // 1 hands Options to the target's own dialog; 2 opens the generic dialog, where Default
        // Target stores the target's id in the options' low byte.
        m_target.m_nHasOptions = 1;
        driver.Click(IDC_OPTIONS);
        EXPECT_EQ(Strings{"ShowOptions"}, m_target.CallsStartingWith("ShowOptions"));

        m_target.m_nHasOptions = 2;
        m_script.Expect(IDD_TARGET_OPTIONS, [](CDialog& options) {
            CDialogDriver optionsDriver(options);
            optionsDriver.Click(IDC_DEFAULT_TARGET);
            optionsDriver.Click(IDOK);
        });
        driver.Click(IDC_OPTIONS);
        EXPECT_EQ(1, Level(driver)) << "options leave the level alone";
    });
    EXPECT_EQ((DWORD)kTestId, theApp.m_dwOptions & 0xFF);
}

// A minimised window shows only its own painting, so the renders leave out the controls and
// Qt's background: what is there the dialog's paint handler drew, over a magenta canvas.
TEST_F(MainDialogTest, MinimisedWindowPaintsItsIconCentredOverItsBackground)
{
    Run([&](CMainDialog& dialog, CDialogDriver&) {
        HICON icon = dialog.GetIcon(TRUE);
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ((LRESULT)icon, dialog.SendMessage(WM_QUERYDRAGICON)) << "the drag icon";

        QWidget* window = WidgetOf(dialog.m_hWnd);
        // With odd sizes the centring rounds. A width of 301, for example, places the icon at
        // (301-32+1)/2 = 135.
        window->setFixedSize(window->width() | 1, window->height() | 1);  // odd, where rounding shows
        auto render = [&] {
            QImage image(window->size(), QImage::Format_ARGB32);
            image.fill(Qt::magenta);
            window->render(&image, QPoint(), QRegion(), {});
            return image;
        };
        // The icon's top-left corner, so the 32 by 32 image sits in the middle of the window.
        QPoint at((window->width() - 32 + 1) / 2, (window->height() - 32 + 1) / 2);
        QColor background = window->palette().color(window->backgroundRole());
        QImage expected(32, 32, QImage::Format_ARGB32);
        expected.fill(background);
        QPainter(&expected).drawImage(0, 0, QImage(IconImageOf(icon)));

        QImage shown = render();
        // While the window is shown, the paint handler draws nothing at the icon's spot, so the
        // canvas shows through.
        EXPECT_EQ(QColor(Qt::magenta), shown.pixelColor(at + QPoint(16, 16))) << "no icon while shown";
        dialog.ShowWindow(SW_MINIMIZE);
        ASSERT_TRUE(dialog.IsIconic());
        QImage minimised = render();
        EXPECT_EQ(expected, minimised.copy(QRect(at, expected.size())));
        EXPECT_EQ(background, minimised.pixelColor(0, 0)) << "the icon's background is erased";
        dialog.ShowWindow(SW_RESTORE);
    });
}

}  // namespace
