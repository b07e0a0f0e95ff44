// The hidraw platform over a fake sysfs tree, with SOCK_SEQPACKET socket pairs standing in for
// the device nodes (a datagram keeps each report whole, as a node does). Writes go through a
// stand-in for the kernel's: never held back by unread reports, but held for as long as the
// device is stalled, until the kernel's USB time-out ends them with ETIMEDOUT.
#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CommsRes/HidComms/HidComms.h"
#include "platform/hid/HidPlatform.h"
#include "platform/hid/HidrawDevice.h"
#include "platform/hid/HidrawPlatform.h"
#include "platform/threads/WorkerThread.h"
#include "tests/platform/hid/DescriptorFile.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

namespace {

// Builds a uevent text. A null hidId or uniq leaves its line out altogether, while an empty string
// writes the key with no value, so the nodes can tell a missing HID_UNIQ from an empty one (both
// enumerate with hasSerial FALSE).
std::string Uevent(const char* hidId, const char* uniq)
{
    std::string text = "DRIVER=hid-generic\n";
    if (hidId)
        text += std::string("HID_ID=") + hidId + "\n";
    text += "HID_NAME=Some Device\nHID_PHYS=usb-0000:00:14.0-1/input0\n";
    if (uniq)
        text += std::string("HID_UNIQ=") + uniq + "\n";
    return text + "MODALIAS=hid:b0003g0001v0000C251p00000100\n";
}

// Turns descriptor bytes into the string TempFolder writes, byte for byte, zero bytes included.
std::string Bytes(const std::vector<BYTE>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Each test gets its own sysfs folder, node hooks and socket maps. The hooks capture this, so they
// are only valid while the fixture lives.
class HidrawPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A report sent after the device's peer end is closed must come back as an error, not end
        // the test process with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        // Node names are chosen so that numeric order (0, 2, 3, 4, 5, 10) differs from string
        // order. hidraw3 has no HID_ID and hidraw4 has no descriptor file, and both enumeration
        // and Open must cope with that.
        AddNode("hidraw0", Uevent("0003:0000046D:0000C52B", ""), "input_only_mouse");
        AddNode("hidraw10", Uevent("0003:0000C251:00000100", "B2"), "numbered_several");
        AddNode("hidraw2", Uevent("0003:0000C251:00000100", "A1"), "unnumbered_64_64");
        AddNode("hidraw3", Uevent(NULL, "X"), "unnumbered_64_64");
        AddNode("hidraw4", Uevent("0003:0000C251:00000101", NULL), NULL);
        AddNode("hidraw5", Uevent("0003:0000C251:00000102", "T"), "truncated");
        // This entry's name has no number after hidraw. Enumeration leaves it out, and Open
        // refuses /dev/hidrawx as not a HID device.
        sysfs.Write("hidrawx/device/uevent", Uevent("0003:00000001:00000001", "Z"));
        // Every Open of a node gets a new socket pair from OpenPair instead of a file under /dev.
        nodes.open = [this](const CString& path) { return OpenPair(path.str()); };
        // Answers the raw-info query with the ids stored in raw for the path the descriptor was
        // opened as. A path missing from raw gets a zeroed entry from the map. With rawInfoWorks
        // false the query fails with ENOTTY, which Open reports as not a HID device.
        nodes.rawInfo = [this](int fd, hidraw_devinfo* info) {
            if (!rawInfoWorks) {
                errno = ENOTTY;
                return -1;
            }
            *info = raw[fdPaths[fd]];
            return 0;
        };
        // inKernel counts the writes inside this hook for their whole run, so tests can see
        // whether a write is still in the kernel. While stalled, the hook waits in 1 ms steps
        // until usbTimeoutMs has passed since the call began.
        nodes.write = [this](int fd, const void* data, size_t length) -> ssize_t {
            ++inKernel;
            auto start = std::chrono::steady_clock::now();
            while (stalled && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(usbTimeoutMs))
                usleep(1000);
            // stalled is read once here so that the result and the error below agree even if a
            // test clears stalled between them.
            bool stall = stalled;
            ssize_t put = stall ? -1 : send(fd, data, length, MSG_NOSIGNAL);
            // errno is taken straight after send and set again last, so the caller sees either the
            // send's error or ETIMEDOUT.
            int error = stall ? ETIMEDOUT : errno;
            --inKernel;
            errno = error;
            return put;
        };
        // Only hidraw2 and hidraw10 have raw ids. The cast is needed because the kernel struct
        // holds vendor and product as signed 16-bit values.
        raw["/dev/hidraw2"] = {3, (__s16)0xC251, 0x0100};
        raw["/dev/hidraw10"] = {3, (__s16)0xC251, 0x0100};
    }
    void TearDown() override
    {
        // Only the test's ends are closed here; each device closes its own end.
        for (auto& peer : peers)
            close(peer.second);
    }

    // A null descriptor name writes no report_descriptor file, as for hidraw4.
    void AddNode(const std::string& name, const std::string& uevent, const char* descriptor)
    {
        sysfs.Write(name + "/device/uevent", uevent);
        if (descriptor)
            sysfs.Write(name + "/device/report_descriptor", Bytes(LoadDescriptor(descriptor)));
    }

    // With openWorks false this fails with EACCES, which Open turns into the permission message. A
    // second open of the same path closes the earlier test end, so an older device on that path
    // then sees its peer gone.
    int OpenPair(const std::string& path)
    {
        if (!openWorks) {
            errno = EACCES;
            return -1;
        }
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return -1;
        if (peers.count(path))
            close(peers[path]);
        // peers holds the test's end by path for Send and Receive. fdPaths maps the device's end
        // back to its path for rawInfo.
        peers[path] = pair[1];
        fdPaths[pair[0]] = path;
        return pair[0];
    }

    std::string Receive(const std::string& path)
    {
        char buffer[512];
        ssize_t got = recv(peers[path], buffer, sizeof buffer, MSG_DONTWAIT);
        return got < 0 ? std::string("<none>") : std::string(buffer, (size_t)got);
    }
    void Send(const std::string& path, const std::string& report)
    {
        // An ASSERT inside a void helper returns only from the helper; the failure is still
        // recorded on the test.
        ASSERT_EQ(send(peers[path], report.data(), report.size(), 0), (ssize_t)report.size());
    }

    std::unique_ptr<IHidDevice> Open(const char* path, CString* failure = NULL)
    {
        // The platform is a local, so the returned device outlives the platform that opened it.
        CHidrawPlatform platform(sysfs.Path().c_str(), "/dev", nodes);
        return platform.Open(path, failure);
    }

    CTempFolder sysfs;
    CHidrawPlatform::NodeAccess nodes;
    std::map<std::string, int> peers;
    std::map<int, std::string> fdPaths;
    std::map<std::string, hidraw_devinfo> raw;
    bool openWorks = true;
    bool rawInfoWorks = true;
    // These three are atomic because the write hook can run off the test thread, in a worker
    // thread whose failed start makes WriteReport fail.
    std::atomic<bool> stalled{false};
    // A stalled write ends with ETIMEDOUT after this many milliseconds. The 5000 default is longer
    // than any caller deadline used here.
    std::atomic<int> usbTimeoutMs{5000};
    std::atomic<int> inKernel{0};
};

TEST_F(HidrawPlatformTest, EnumerationReadsSysfsInNodeOrderWithoutOpeningAnything)
{
    CHidrawPlatform platform(sysfs.Path().c_str(), "/dev", nodes);
    std::vector<HidDeviceInfo> devices = platform.Enumerate();
    // No socket pair was made, so enumeration read only sysfs.
    EXPECT_TRUE(peers.empty());
    struct Expected {
        const char* path;
        WORD vendor, product;
        BOOL hasSerial;
        const char* serial;
        DWORD input, output;
    } expected[] = {
        {"/dev/hidraw0", 0x046D, 0xC52B, FALSE, "", 5, 0},     {"/dev/hidraw2", 0xC251, 0x0100, TRUE, "A1", 65, 65},
        {"/dev/hidraw4", 0xC251, 0x0101, FALSE, "", 0, 0},     {"/dev/hidraw5", 0xC251, 0x0102, TRUE, "T", 0, 0},
        {"/dev/hidraw10", 0xC251, 0x0100, TRUE, "B2", 33, 17},
    };
    // hidraw3 and hidrawx are missing from the list, and hidraw10 comes last, after hidraw5.
    // Report lengths count the report id byte: the 64-byte reports of hidraw2 give 65, and a node
    // with no descriptor or the truncated one gives 0.
    ASSERT_EQ(devices.size(), std::size(expected));
    for (size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(devices[i].path, expected[i].path);
        EXPECT_EQ(devices[i].vendorId, expected[i].vendor);
        EXPECT_EQ(devices[i].productId, expected[i].product);
        EXPECT_EQ(devices[i].hasSerial, expected[i].hasSerial);
        EXPECT_EQ(devices[i].serial, expected[i].serial);
        EXPECT_EQ(devices[i].inputReportLength, expected[i].input);
        EXPECT_EQ(devices[i].outputReportLength, expected[i].output);
    }
    // A sysfs root that does not exist gives an empty list, not an error.
    EXPECT_TRUE(CHidrawPlatform("/nonexistent/sysfs").Enumerate().empty());
}

TEST_F(HidrawPlatformTest, OpenTakesTheIdsFromTheNodeAndRefusesWhatIsNoHidNode)
{
    std::unique_ptr<IHidDevice> device = Open("/dev/hidraw2");
    ASSERT_TRUE(device);
    // The kernel's ids are signed 16-bit values: 0xC251 comes out negative.
    EXPECT_EQ(device->GetInfo().vendorId, 0xC251);
    EXPECT_EQ(device->GetInfo().productId, 0x0100);
    EXPECT_EQ(device->GetInfo().serial, "A1");
    EXPECT_EQ(device->GetInfo().outputReportLength, 65u);
    // Closes the first device before the refusals reopen hidraw2.
    device.reset();

    // Each refusal names the node and what the user can do about it.
    struct Refusal {
        const char* path;
        bool openWorks, rawInfoWorks;
        const char* failure;
    } refusals[] = {
        {"/tmp/hidraw2", true, true, "/tmp/hidraw2: not a HID device."},
        {"/dev/hidraw7", true, true, "/dev/hidraw7: no such device. Check that the board is plugged in."},
        {"/dev/hidraw3", true, true, "/dev/hidraw3: no such device. Check that the board is plugged in."},
        {"/dev/hidrawx", true, true, "/dev/hidrawx: not a HID device."},
        {"/dev/hidraw2", true, false, "/dev/hidraw2: not a HID device."},
        {"/dev/hidraw2", false, true,
         "/dev/hidraw2: permission denied. Give your user access to the board's hidraw nodes with the udev rule "
         "in the README, then plug the board in again."},
    };
    // /tmp/hidraw2 lies outside /dev, hidraw7 has no sysfs entry and hidraw3 has no HID_ID; the
    // last two both read as an unplugged board. The flags are set before each Open, and the final
    // case leaves openWorks false.
    for (const Refusal& r : refusals) {
        openWorks = r.openWorks;
        rawInfoWorks = r.rawInfoWorks;
        CString failure;
        EXPECT_FALSE(Open(r.path, &failure));
        EXPECT_EQ(failure, r.failure);
    }
}

TEST_F(HidrawPlatformTest, OpenIsExclusive)
{
    // A real empty file, so the platform works on a real descriptor and a second Open meets the
    // first one's hold on it.
    std::string node = sysfs.Write("node", "");
    // Each Open gets a new descriptor to the same file. rawInfo always succeeds with fixed ids.
    nodes.open = [&](const CString&) { return open(node.c_str(), O_RDWR | O_CLOEXEC); };
    nodes.rawInfo = [](int, hidraw_devinfo* info) {
        *info = {3, 1, 2};
        return 0;
    };
    std::unique_ptr<IHidDevice> first = Open("/dev/hidraw2");
    ASSERT_TRUE(first);
    CString failure;
    EXPECT_FALSE(Open("/dev/hidraw2", &failure));
    EXPECT_EQ(failure, "/dev/hidraw2: busy, in use by another program.");
    // The hold ends when the device is destroyed, and the path opens again.
    first.reset();
    EXPECT_TRUE(Open("/dev/hidraw2"));
}

TEST_F(HidrawPlatformTest, ReportsGoOutWholeAndComeBackInTheWindowsLayout)
{
    std::unique_ptr<IHidDevice> device = Open("/dev/hidraw2");
    ASSERT_TRUE(device);
    // 65 bytes: the id byte 0, then the values 1 to 64.
    std::string report(65, '\0');
    for (int i = 1; i < 65; ++i)
        report[i] = (char)i;
    DWORD count = 0;
    EXPECT_EQ(device->WriteReport((const BYTE*)report.data(), 65, 1000, &count), hidTransferDone);
    EXPECT_EQ(count, 65u);
    // The written report arrives as one datagram of all 65 bytes, id byte included.
    EXPECT_EQ(Receive("/dev/hidraw2"), report);

    // Unnumbered: hidraw hands over the data alone; the id byte 0 is put back and a short
    // report is padded.
    struct Case {
        const char* node;
        std::string sent;
        std::string expected;
    } cases[] = {
        {"/dev/hidraw2", std::string(64, 'a'), '\0' + std::string(64, 'a')},
        {"/dev/hidraw2", "short", '\0' + std::string("short") + std::string(59, '\0')},
        {"/dev/hidraw10", "\x02" + std::string(32, 'n'), "\x02" + std::string(32, 'n')},
        {"/dev/hidraw10", "\x01" + std::string(8, 'm'), "\x01" + std::string(8, 'm') + std::string(24, '\0')},
    };
    // hidraw10's reports keep their own id byte. Report 1, with 8 data bytes, is padded with 24
    // zeros to the 33-byte input length.
    std::unique_ptr<IHidDevice> numbered = Open("/dev/hidraw10");
    ASSERT_TRUE(numbered);
    for (const Case& c : cases) {
        IHidDevice* target = std::string(c.node) == "/dev/hidraw2" ? device.get() : numbered.get();
        DWORD length = target->GetInfo().inputReportLength;
        // Filled with 0xEE so that any padding left unwritten would show as a mismatch.
        std::string into(length, '\xEE');
        Send(c.node, c.sent);
        EXPECT_EQ(target->ReadReport((BYTE*)into.data(), length, 1000, &count), hidTransferDone);
        // count is the full input length even when the report sent was shorter.
        EXPECT_EQ(count, length);
        EXPECT_EQ(into, c.expected);
    }
}

TEST_F(HidrawPlatformTest, TimeOutsHoldAndAVanishedDeviceIsAnError)
{
    std::unique_ptr<IHidDevice> device = Open("/dev/hidraw2");
    ASSERT_TRUE(device);
    BYTE report[65] = {};
    // count starts at 99 so that the check below proves the time-out sets it to 0.
    DWORD count = 99;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device->ReadReport(report, 65, 30, &count), hidTransferTimeout);
    // The time-out is a floor: the call waits at least the 30 ms it was given.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(count, 0u);

    // Closing the test's end makes the device's socket see its peer gone. Read and write then fail
    // rather than wait, even with INFINITE.
    close(peers["/dev/hidraw2"]);
    peers.erase("/dev/hidraw2");
    EXPECT_EQ(device->ReadReport(report, 65, INFINITE, &count), hidTransferError);
    EXPECT_EQ(device->WriteReport(report, 65, INFINITE, &count), hidTransferError);
}

TEST_F(HidrawPlatformTest, AStalledWriteEndsAtTheCallersDeadlineAndItsReportStillGoesFirst)
{
    std::unique_ptr<IHidDevice> device = Open("/dev/hidraw2");
    ASSERT_TRUE(device);
    // Two 65-byte reports with id byte 0 and different contents, so their order at the receiver
    // can be checked.
    std::string first(65, '1'), second(65, '2');
    first[0] = second[0] = 0;
    DWORD count = 99;
    stalled = true;
    auto start = std::chrono::steady_clock::now();
    // With the kernel stalled, the call returns at its own 30 ms deadline, well before
    // usbTimeoutMs ends the kernel's write.
    EXPECT_EQ(device->WriteReport((const BYTE*)first.data(), 65, 30, &count), hidTransferTimeout);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(30));
    EXPECT_LT(waited, std::chrono::milliseconds(usbTimeoutMs));
    EXPECT_EQ(count, 0u);
    // The first report is still in the kernel: the next one waits for it, within its own time-out.
    EXPECT_EQ(device->WriteReport((const BYTE*)second.data(), 65, 30, &count), hidTransferTimeout);
    stalled = false;
    // Once the stall lifts, the held first report goes out before the second.
    EXPECT_EQ(device->WriteReport((const BYTE*)second.data(), 65, 1000, &count), hidTransferDone);
    EXPECT_EQ(Receive("/dev/hidraw2"), first);
    EXPECT_EQ(Receive("/dev/hidraw2"), second);

    // The kernel giving up is a time-out too, also for a caller that set no limit.
    stalled = true;
    usbTimeoutMs = 30;
    // INFINITE sets no caller deadline, so here the kernel's 30 ms give-up alone ends the write.
    EXPECT_EQ(device->WriteReport((const BYTE*)first.data(), 65, INFINITE, &count), hidTransferTimeout);
    // Closing waits for a write still in the kernel rather than leave it running.
    usbTimeoutMs = 200;
    // A zero time-out returns at once while the write stays in the kernel for up to 200 ms.
    // Destroying the device must wait that out.
    EXPECT_EQ(device->WriteReport((const BYTE*)first.data(), 65, 0, &count), hidTransferTimeout);
    device.reset();
    EXPECT_EQ(inKernel, 0);

    stalled = false;
    // Opening again replaces the test's end for hidraw2.
    device = Open("/dev/hidraw2");
    // The next worker-thread start fails, so the write cannot be handed off and reports an error.
    CWorkerThread::FailNextStarts(1);
    EXPECT_EQ(device->WriteReport((const BYTE*)first.data(), 65, 1000, &count), hidTransferError);
}

TEST_F(HidrawPlatformTest, AWaitForTheWriterThatFailsEndsItBeforeTheWriteFails)
{
    // The wait for a report in the kernel fails (rather than times out) while the writer still
    // holds the report; from then on the device waits on, and the kernel lets the write go.
    struct Failure {
        const char* name;
        int result;
        short revents;
        int error;
    } failures[] = {{"poll() fails", -1, 0, ENOMEM}, {"the descriptor is reported invalid", 1, POLLNVAL, 0}};
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // Each case gets one failing wait. After it, the hook clears the stall and polls for real.
        std::atomic<bool> failNext{true};
        auto polls = [&](pollfd* entries, nfds_t count, int timeoutMs) {
            if (!failNext.exchange(false)) {
                stalled = false;
                return poll(entries, count, timeoutMs);
            }
            // Holds the failure back until the write hook has entered the kernel, for at most
            // about 10 seconds, so that it strikes while the report is held.
            for (int tries = 0; tries < 10000 && inKernel == 0; ++tries)
                usleep(1000);
            entries[0].revents = f.revents;
            errno = f.error;
            return f.result;
        };
        // Built directly with the fixture's write hook and this poll hook. OpenPair records the
        // path so that Receive finds the test's end.
        CHidrawDevice device(OpenPair("/dev/hidraw2"), HidDeviceInfo(), FALSE, nodes.write, polls);
        std::string first(65, '1'), second(65, '2');
        first[0] = second[0] = 0;
        DWORD count = 99;
        stalled = true;
        // The failed wait makes this write an error, though its report is not lost.
        EXPECT_EQ(device.WriteReport((const BYTE*)first.data(), 65, 1000, &count), hidTransferError);
        // The writer has let go of the report, so the next one cannot take its place.
        EXPECT_EQ(inKernel, 0);
        EXPECT_EQ(device.WriteReport((const BYTE*)second.data(), 65, 1000, &count), hidTransferDone);
        // The first report was still sent, and ahead of the second.
        EXPECT_EQ(Receive("/dev/hidraw2"), first);
        EXPECT_EQ(Receive("/dev/hidraw2"), second);
    }
}

TEST_F(HidrawPlatformTest, TheResourceFindsAndTalksToABoardOverHidraw)
{
    CScriptedUi ui;
    CHidrawPlatform platform(sysfs.Path().c_str(), "/dev", nodes);
    // Installs this platform for CHidComms and keeps the previous one to restore at the end.
    IHidPlatform* previous = InstallHidPlatform(&platform);
    {
        // CHidComms lives in its own scope so its device is closed before the previous platform
        // comes back.
        CHidComms comms;
        comms.SetTimeout(1000);
        CString serial = "A1";
        // hidraw2 and hidraw10 share vendor and product ids; the serial A1 picks hidraw2.
        ASSERT_TRUE(comms.OpenDevice(0xC251, 0x0100, &serial, NULL));
        EXPECT_EQ(comms.GetDevicePath(), "/dev/hidraw2");
        std::vector<BYTE> request(131, 0x5A);
        DWORD sent = 0;
        EXPECT_TRUE(comms.Write(request.data(), 131, &sent));
        EXPECT_EQ(sent, 131u);
        // 131 bytes leave as exactly three 65-byte reports, with no fourth.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Receive("/dev/hidraw2").size(), 65u);
        EXPECT_EQ(Receive("/dev/hidraw2"), "<none>");
        // A 4-byte reply; the read hands back 0x01 first and 0x08 as its fourth byte.
        Send("/dev/hidraw2", std::string("\x01\x00\x07\x08", 4));
        BYTE reply[4] = {};
        EXPECT_TRUE(comms.Read(reply, 4, NULL));
        EXPECT_EQ(reply[0], 0x01);
        EXPECT_EQ(reply[3], 0x08);
    }
    InstallHidPlatform(previous);
}
