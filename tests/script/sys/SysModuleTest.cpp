/*
 * Pins what scripts see of the module: the number of its functions, the value or type they answer
 * with, and the errors they raise. Calls are passed as Python text and compared by their repr or
 * their error text. Tests that read or change state kept for the whole process run in a fresh
 * process and call TearDown there themselves. Features the platform lacks must still answer,
 * through a return value or by calling the script's callback before the call returns.
 */
#include "SysTestHost.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

TEST_F(SysTest, EveryFunctionAnswersWithItsShape)
{
    // Answers gathered once (the device names) are kept for the rest of the process.
    inFreshProcess([this] {
        {
            // Counts the names that do not begin with two underscores. Adding or removing a
            // function in the module means changing this number as well.
            EXPECT_EQ(evalLong("len([n for n in dir(sys_) if not n.startswith('__')])"), 274);
            // (call, expected repr or type name of the result)
            const std::pair<const char*, const char*> cases[] = {
                {"sys_.GetEngineVersion()", "'3.10.276'"},
                {"sys_.GetPlatform()", "'Windows PC'"},
                {"sys_.GetPlatformNum()", "3"},
                {"sys_.GetIsDevelopVersion()", "0"},
                {"sys_.GetIsDevelopVersion(1, 'x')", "0"},
                {"type(sys_.GetIsDevelopVersion()).__name__", "'int'"},
                {"sys_.GetPermission(7)", "3"},
                {"sys_.GetAppVersion(beforeEngineUpdate=1)", "''"},
                {"sys_.GetAppVersionCode()", "-1"},
                {"sys_.GetEngineInfo()", "{'EngineName': 'Engine', 'IsMultiThread': 1, 'CompileTimeStamp': '197001010000'}"},
                {"sys_.GetEngineInfo() is not sys_.GetEngineInfo()", "True"},
                {"len(sys_.GetWindowVersion())", "2"},
                {"type(sys_.GetTotalMemory()).__name__", "'int'"},
                {"sys_.GetTotalMemory() > sys_.GetAvailableMemory() > 0", "True"},
                {"sys_.GetUsedMemory(callback=None) > 0", "True"},
                {"sys_.GetDiskTotalSpace() >= sys_.GetDiskFreeSpace()", "True"},
                {"0 <= sys_.CCRANDOM_0_1() <= 1", "True"},
                {"type(sys_.GetTimeIntervalSince1970()).__name__", "'float'"},
                {"sys_.GetTemperature()", "0.0"},
                {"sys_.GetScreenBrightness()", "1.0"},
                {"sys_.GetBatteryState() in (0, 1, 2, 3, 4)", "True"},
                {"sys_.GetProcTimeInfo()", "{}"},
                {"sys_.GetLocalizedString('k')", "''"},
                {"sys_.GetLocalizedString('k', defaultValue='v', tableName='t')", "'v'"},
                {"sys_.StartRecordVideo('a.mp4')", "0"},
                {"sys_.GetDeviceVolume()", "0.0"},
                {"sys_.GetIsIpad()", "0"},
                {"sys_.GetInfoPlistDict()", "{}"},
                {"sys_.CanOpenUrl('x')", "0"},
                {"sys_.GetTelephonyInfo(1)", "''"},
                {"sys_.GetBundleIdentifier()", "''"},
                {"(sys_.GetAPKSignatures(), sys_.GetApkMD5())", "('', '')"},
                {"(sys_.EnableIdleSleep(1), sys_.EnableIdleSleep(0))", "(0, 1)"},
                {"(sys_.IsGPSEnabled(), sys_.StopUpdateLocations())", "(0, None)"},
                {"sys_.GetGameCenterLocalPlayerId()", "None"},
                {"sys_.ParseQRTexture(None)", "None"},
                {"sys_.GenerateQRImage('text', 64.0)", "None"},
                {"sys_.GetFontNameMap()", "None"},
                {"sys_.GetTextSize('a', 'font', 12)", "(0.0, 0.0)"},
                {"sys_.GetClipboardBitmapData()", "None"},
                {"sys_.AddClipboardFormatListener(print)", "-1"},
                {"sys_.RemoveClipboardFormatListener()", "-1"},
                {"sys_.BrowseAndGetFolderPath('t')", "''"},
                {"sys_.BrowseAndGetFilePath('t', ['Images', '*.png'])", "''"},
                {"sys_.GetDeviceNameInThread()", "(False, None)"},
                {"sys_.GetDeviceName(0)", "[]"},
                {"type(sys_.GetComputerName()).__name__", "'str'"},
                {"sys_.SetIcon(1, 2)", "0"},
                {"sys_.SetChatWndCaption('x')", "0"},
                {"sys_.SetMemoryInfoCallback(print, 0)", "1"},
                {"sys_.OpenUrl('file:///etc/passwd')", "1"},
                {"sys_.GetRefCount.__name__", "'GetRefCount'"},
            };
            // Comparing the repr keeps apart values that Python treats as equal or alike, such as
            // 0, 0.0 and False, or None and an empty string.
            for (const auto& [call, expected] : cases)
                EXPECT_EQ(evalText("repr(" + std::string(call) + ")"), expected) << call;
        }
        TearDown();
    });
}

TEST_F(SysTest, CommandLineIsTheProgramsUntilAScriptSetsIt)
{
    // A command line a script set stays for the rest of the process.
    inFreshProcess([this] {
        {
            // The first word is the path of the running test program, so the check depends on the
            // program's file name and on a path without spaces.
            EXPECT_EQ(evalLong("sys_.GetCmdLine().split(' ')[0].endswith('zq_script_tests')"), 1) << evalText("sys_.GetCmdLine()");
            run("sys_.SetCmdLine('zqgame proc_render')");
            EXPECT_EQ(evalText("sys_.GetCmdLine()"), "zqgame proc_render");
        }
        TearDown();
    });
}

TEST_F(SysTest, WrongArgumentsRaiseTheParsersError)
{
    // The calls fail in different ways: an argument of the wrong type, a missing one, or one too
    // many. Some have a wrong element inside a list or something other than the list or tuple
    // expected.
    const char* calls[] = {"sys_.GetPermission('x')", "sys_.FileExist()", "sys_.GetEngineVersion(1)",
                           "sys_.SubmitAchievement(1, 2.0, None)", "sys_.SetFontNameMap([1])",
                           "sys_.GooglePlayQuery(print, [1])", "sys_.ShowAlertView('t', 'm', 'not a tuple', None)",
                           "sys_.DownLoadByQueue('not a list', None, None, None, None, '.')",
                           "sys_.UnZipFile(None, None, 0)", "sys_.SaveClipboardBitmapData('a.png', b'1234')"};
    for (const char* call : calls)
        EXPECT_EQ(errorOf(call).rfind("TypeError: ", 0), 0u) << call << ": " << errorOf(call);
}

TEST_F(SysTest, RandomByTimesIsReproducibleAndRefusesModulusZero)
{
    // Fixed results for fixed arguments: a change in the generator shows up here even if it still
    // repeats itself. A negative count gives the same 47 as a count of 0.
    EXPECT_EQ(evalLong("sys_.RandomByTimes(0, 0, 100)"), 47);
    EXPECT_EQ(evalLong("sys_.RandomByTimes(0, 1, 100)"), 14);
    EXPECT_EQ(evalLong("sys_.RandomByTimes(0, -5, 100)"), 47);
    EXPECT_EQ(evalLong("sys_.RandomByTimes(123, 7, 1000) == sys_.RandomByTimes(123, 7, 1000)"), 1);
    // Division by zero in C++ is undefined and can end the process, so the script has to get a
    // Python exception instead.
    EXPECT_EQ(errorOf("sys_.RandomByTimes(1, 1, 0)"), "ZeroDivisionError: RandomByTimes: the modulus must not be 0");
}

TEST_F(SysTest, FunctionsTakingWrappersRefuseOtherObjects)
{
    // The message ends with the Python type name of the object that was passed, here object and
    // below str.
    EXPECT_EQ(errorOf("sys_.GetRefCount(object())"), "TypeError: GetRefCount: expected an engine object, not object");
    EXPECT_EQ(errorOf("sys_.ParseQRTexture('texture')"), "TypeError: ParseQRTexture: expected a texture object, not str");
}

TEST_F(SysTest, UnsupportedFeaturesAnswerThroughTheCallbackAtOnce)
{
    // The queue is never pumped here, so an answer counts only if the callback ran inside the call
    // itself. The order of the calls fixes the positions in got: GetUniqueIdentifier is the tenth
    // to answer, hence got[9]. A new call placed before it shifts that index.
    run(R"(
got = []
def cb(*args): got.append(args)
sys_.SubmitAchievement('ach', 50.0, cb)
sys_.GetMultiImagesFromPhotoLibrary(cb, 'p', 3)
sys_.LoadAchievements(cb)
sys_.OpenQRScanView(cb, title='t')
sys_.LoadGameCenterPlayerImage('pid', cb, 'x')
sys_.RegisterAuthenticateChangeNotification(cb)
sys_.StartUpdateLocations(1, cb)
sys_.GooglePlayConsume(cb, [('a', 'b')])
sys_.RequestGPSPermission(cb, True)
sys_.GetUniqueIdentifier(cb)
sys_.LoadAchievements(42)  # not callable: nothing is called
sys_.StartRecordVideo('v.mp4', stopCallback=cb)
sys_.StopRecordVideo()
sys_.StopRecordVideo()
unique = got[9][1]
)");
    // The MAC address's digits, left-padded with zeros to 16.
    EXPECT_EQ(evalLong("len(unique) == 16 and unique.endswith(sys_.GetMAC().replace(':', '')[:15])"), 1)
        << evalText("(unique, sys_.GetMAC())");
    // The identifier differs from machine to machine and is replaced by a fixed word before
    // comparing. The list ends with a single empty tuple although StopRecordVideo was called
    // twice: the callback given at the start runs on the first stop only.
    EXPECT_EQ(evalText("repr(got).replace(repr(unique), 'unique')"),
              "[(0, 'ach', 'Platform not support Game Center'), ([], 'PC not support!'), "
              "(0, 'Platform not support Game Center', None), (0, 'win32 not support'), "
              "(None, 'pid', 'Platform not support Game Center'), (), (0, 0.0, 0.0, 0.0, 0), (0, 'not support'), (1,), "
              "(1, unique), ()]");
}

// The face-scan and last-photo slots keep a bound method without keeping its instance alive.
TEST_F(SysTest, FaceScanAndLastPhotoSlotsHoldBoundMethodsWeakly)
{
    // The slots are given page.on_scan, and then the only named reference to the page is deleted.
    // The weak reference probe shows whether a slot still holds the instance; seen stores just the
    // arguments, so it cannot keep the page alive itself.
    run(R"(
import gc, weakref
seen = []
class Page:
    def on_scan(self, *args): seen.append(args)
page = Page()
probe = weakref.ref(page)
sys_.OpenFaceScanView(page.on_scan)
sys_.FetchLastPhoto(page.on_scan, 'photo.png')
del page
gc.collect()
sys_.OpenFaceScanView(lambda *args: seen.append(('plain',) + args))
sys_.OpenFaceScanView(7)  # not callable: not stored, nothing called
sys_.FetchLastPhoto(7)
)");
    // Had either slot stored the bound method itself, that method would hold the page and probe()
    // would still return it.
    EXPECT_EQ(evalLong("probe() is None"), 1);
    // Five calls leave two entries. OpenFaceScanView answers the method and the lambda at once,
    // FetchLastPhoto does not call the method it was given, and the two calls with 7 add nothing.
    EXPECT_EQ(evalText("repr(seen)"), "[(0, 'platform not support'), ('plain', 0, 'platform not support')]");
}

TEST_F(SysTest, UniqueIdentifierIsTheMacAddressPaddedToSixteenDigits)
{
    run("got = []\nsys_.GetUniqueIdentifier(lambda *a: got.append(a))");
    EXPECT_EQ(evalLong("len(got)"), 1);
    EXPECT_EQ(evalLong("got[0][0]"), 1);
    std::string identifier = evalText("got[0][1]");
    std::string mac = evalText("sys_.GetMAC().replace(':', '')");
    // Zeros fill the front up to 16: an address of twelve digits gets four. The subtraction is
    // unsigned, so the address must not be longer than 16 digits.
    EXPECT_EQ(identifier, std::string(16 - mac.size(), '0') + mac);
}

TEST_F(SysTest, ClipboardBitmapsAreCheckedAndNotAvailable)
{
    // In this call the size is right for the depth, 2 * 2 pixels of 2 bytes make 8, so the depth
    // of 16 bits alone is what gets refused.
    EXPECT_EQ(evalText("repr(sys_.SetClipboardBitmapData(2, 2, 1, 16, b'x' * 8))"), "False");
    EXPECT_EQ(evalText("repr(sys_.SetClipboardBitmapData(0, 2, 1, 24, b'x' * 12))"), "False");
    // 4 * 4 pixels of 4 bytes need 64 bytes, and only 8 are given.
    EXPECT_EQ(evalText("repr(sys_.SetClipboardBitmapData(4, 4, 1, 32, b'x' * 8))"), "False");
    // The three calls give the same False, so the log is what tells which check refused them. It
    // is read after the last call to hold all three lines.
    std::string log = engineLog();
    EXPECT_NE(log.find("ERROR : Py_SetClipboardBitmapData bitsPerPixel=[16]"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR : Py_SetClipboardBitmapData w=[0], h=[2], datasize=[12]"), std::string::npos);
    EXPECT_NE(log.find("ERROR : Py_SetClipboardBitmapData w=[4], h=[4], datasize=[8]"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
