// The plug-in types answer at once through the scripts' callbacks; "ShareBrisvale" starts and
// stops the game-platform SDK when it is there.
#include "BindingTestHost.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/PurgeStepsNamed.h"

namespace engine::testing {
namespace {

// Every answer a plug-in gives lands in the script list got as a tuple of the callback's
// arguments, so one comparison checks the number, order and content of the calls. Holder.on puts
// 'bound' in front, which tells a bound method's calls from those of the plain function.
class PluginBindingTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        run("got = []\n"
            "def listener(*a): got.append(a)\n"
            "class Holder:\n"
            "    def on(self, *a): got.append(('bound',) + a)\n");
    }
};

TEST_F(PluginBindingTest, CreateByNameKeepsOnePluginPerNameAndChecksItsKind) {
    // Wrappers of the same plug-in compare equal. The second half of the check is needed because
    // two failed creations would both be None and equal as well.
    run("a = CPluginShare.Create('ShareQQ')\nb = CPluginShare.Create('ShareQQ')");
    EXPECT_EQ(evalLong("a == b and a is not None"), 1) << "two creations wrap one plug-in";
    EXPECT_EQ(evalText("CPluginIAP.Create('ShareQQ')"), "None");
    EXPECT_EQ(evalText("CPluginShare.Create('IAPIOS')"), "None");
    EXPECT_EQ(evalText("CPluginShare.Create('shareqq')"), "None") << "names are exact";
    EXPECT_EQ(evalText("CPluginShare.Create('')"), "None");
    EXPECT_EQ(evalText("CPluginAnalytics.Create('ShareQQ')"), "None");
    EXPECT_EQ(evalText("CPluginIAP.Create('IAPAlipay').GetSDKVersion()"), "0.0.0");
    EXPECT_EQ(evalText("CPluginAnalytics().GetSDKVersion()"), "0.0.0");
}

// The purge step is run by itself, without the rest of the director's shutdown. Afterwards b comes
// from a new manager and has no listener, so its Share adds nothing. The single entry in got comes
// from a, which still has the listener set before the purge.
TEST_F(PluginBindingTest, TheDirectorsPurgeEndsTheManager) {
    run("a = CPluginShare.Create('ShareQQ')\na.SetResultListener(listener)");
    const auto steps = purgeStepsNamed("plug-in manager");
    // Exactly one step may bear this name, and the assertion also guards the index used next.
    ASSERT_EQ(steps.size(), 1u);
    steps[0].step(true);
    run("b = CPluginShare.Create('ShareQQ')\nb.Share({})\na.Share({})");
    EXPECT_EQ(evalLong("a == b"), 0) << "a new manager makes a new plug-in";
    EXPECT_EQ(evalText("got"), "[(1, 'Win32 can not share!')]") << "the old one stays with its wrapper";
}

TEST_F(PluginBindingTest, PurchaseRequestsAnswerAtOnce) {
    // RestoreProducts is given two callbacks and only the second, h.on, is called, as the single
    // 'bound' entry shows. With the first purchase silent, the four remaining requests leave four
    // entries in the order of the calls.
    run("iap = CPluginIAP.Create('IAPIOS')\n"
        "iap.PayForProduct({'id': 'gem', 'count': 3})\n"  // no listener: nothing visible
        "iap.SetResultListener(listener)\n"
        "iap.PayForProduct({'id': 'gold'})\n"
        "iap.GetOrderID('gold', listener)\n"
        "iap.GetProductList(['a'], listener)\n"
        "h = Holder()\n"
        "iap.RestoreProducts(listener, h.on, appUserName='me')\n");
    EXPECT_EQ(evalText("got"),
              "[(1, 'Win32 can not pay!', {'id': 'gold'}), (0, 'win32 can not GetOrderId.'), (0, []), "
              "('bound', 0, 'win32 not support')]");
    EXPECT_EQ(evalText("(iap.GetRestoredReceipt(), iap.GetStoreFrontInfo(1, 2))"), "('', '')");
    // A listener whose instance is gone is not called, and the product information still goes.
    run("got.clear()\niap.SetResultListener(h.on)\ndel h\niap.PayForProduct({'id': 'x'})");
    // The listener was a bound method, and setting it did not keep h alive. The purchase after del
    // h therefore adds nothing to the cleared list, and it raises no error either.
    EXPECT_EQ(evalText("got"), "[]");
}

TEST_F(PluginBindingTest, PurchaseWithoutListenerKeepsTheProductUntilTheNextResult) {
    run("iap = CPluginIAP.Create('IAPShenZhouFu')\niap.PayForProduct({'id': 'gem', 'n': 5})");
    run("iap.SetResultListener(listener)\niap.PayForProduct({'id': 'pearl'})");
    // The purchase of 'gem' is not delivered late when a listener arrives: the one entry carries
    // 'pearl' alone.
    EXPECT_EQ(evalText("got"), "[(1, 'Win32 can not pay!', {'id': 'pearl'})]");
}

TEST_F(PluginBindingTest, ShareLoginAndMiscFunctionsAnswerNotSupported) {
    run("s = CPluginShare.Create('ShareWeibo')\n"
        "s.Share({'text': 'hi'})\n"  // no listener
        "s.SetResultListener(listener)\n"
        "s.Share({'text': 'hi'})\n"
        "s.Login({}, listener)\n"
        "s.DoMiscFunc({'type': 'initSDK'}, listener)\n");
    // The answers differ in form: Share passes its message as plain text, while Login and
    // DoMiscFunc pass a dictionary with errMsg. The first Share had no listener and left no entry.
    EXPECT_EQ(evalText("got"),
              "[(1, 'Win32 can not share!'), (1, {'errMsg': 'Win32 not support!'}), "
              "(1, {'errMsg': 'Win32 not support!'})]");
    // A value that is not a string is reported and skipped; the call completes.
    run("got.clear()\ns.Share({'a': 1, 'b': 'x'})");
    EXPECT_EQ(evalText("got"), "[(1, 'Win32 can not share!')]");
    EXPECT_GE(logCount("<class 'Exception'>: PluginShare_Share\n"), 1);
    // The conversion error must be cleared once it is logged, since a Python error left pending
    // would surface in some later, unrelated call.
    EXPECT_EQ(takeError(), "");
}

TEST_F(PluginBindingTest, BrisvaleWithoutTheSdkLogsAndAnswersFixedResults) {
    // The platform SDK is kept for the process once a test loaded it.
    inFreshProcess([this] {
        // The same initSDK request gets two answers: before ConfigDeveloperInfo it counts as
        // unsupported, afterwards it fails with its own type in the dictionary. shutdownSDK
        // answers 0 even though nothing was loaded, and an unknown type falls back to the
        // unsupported answer.
        run("s = CPluginShare.Create('ShareBrisvale')\n"
            "s.DoMiscFunc({'type': 'initSDK'}, listener)\n"  // before ConfigDeveloperInfo
            "s.ConfigDeveloperInfo({})\n"
            "s.DoMiscFunc({'type': 'initSDK'}, listener)\n"
            "s.DoMiscFunc({'type': 'shutdownSDK'}, listener)\n"
            "s.DoMiscFunc({'type': 'other'}, listener)\n");
        EXPECT_EQ(evalText("got"),
                  "[(1, {'errMsg': 'Win32 not support!'}), (1, {'type': 'initSDK'}), (0, {'type': 'shutdownSDK'}), "
                  "(1, {'errMsg': 'Win32 not support!'})]");
        // Both counts are exact, so an extra attempt to load the library or a repeated message
        // would fail the test.
        EXPECT_EQ(logCount("ZuviZid.dll not exist!"), 1);
        EXPECT_EQ(logCount("ZuviZid.dll not exist or s_zuviZIDInitFunc or s_zuviZIDShutdownFunc is nullptr!"), 2);
    });
}

TEST_F(PluginBindingTest, AnalyticsDoesNothingAndReportsValuesThatAreNotTexts) {
    // Texts pass silently through LogEvent. The number 2 in the last call is what triggers the
    // report, and as with Share the call still returns without raising.
    run("a = CPluginAnalytics()\na.StartSession()\na.LogEvent('e', paramInfo={'k': 'v'})\na.StopSession()\n"
        "a.ConfigDeveloperInfo({'k': 2})\n");
    EXPECT_GE(logCount("<class 'Exception'>: PluginAnalytics_ConfigDeveloperInfo\n"), 1);
    EXPECT_EQ(takeError(), "");
}

}  // namespace
}  // namespace engine::testing
