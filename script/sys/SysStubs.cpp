// C_sys functions of the mobile editions and the shared do-nothing handlers: they accept
// what the scripts pass on every platform and answer a fixed value, or call the script's
// callback at once with a "not supported" reply, so the same scripts run here unchanged.
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "platform/NotAvailable.h"
#include "script/RefObject.h"
#include "script/ServiceObjects.h"
#include "script/sys/StubCall.h"
#include "script/sys/SysAdvanceSpriteHooks.h"
#include "script/sys/SysSupport.h"
#include "script/sys/SysTextHooks.h"

namespace engine::Python::sys {
namespace {

constexpr const char* kGameCenter = "Platform not support Game Center";

PyObject* noneAny(PyObject*, PyObject*) { Py_RETURN_NONE; }
PyObject* falseAny(PyObject*, PyObject*) { return flagResult(false); }
PyObject* emptyTextNoArgs(PyObject*, PyObject*) { return emptyText(); }
PyObject* emptyTextAny(PyObject*, PyObject*) { return emptyText(); }
PyObject* emptyDictionary(PyObject*, PyObject*) { return PyDict_New(); }
PyObject* zeroFloat(PyObject*, PyObject*) { return PyFloat_FromDouble(0.0); }
PyObject* zeroAny(PyObject*, PyObject*) { return PyLong_FromLong(0); }

PyObject* answerFalse(StubArg*) { return flagResult(false); }
PyObject* answerEmptyText(StubArg*) { return emptyText(); }

// A stub whose first argument is the callback, called with reply.
template <const char* Reply>
PyObject* replyNotSupported(StubArg* a)
{
    callAtOnce(a[0].object, "(Bs)", 0, Reply);
    Py_RETURN_NONE;
}

constexpr char kNotSupport[] = "not support";

bool checkTexts(PyObject* list, const char* method)
{
    std::vector<std::string> texts;
    return textsOf(list, texts, method);
}

// Positional shapes without an answer.
constexpr Stub kText{"s", nullptr, nullptr};
constexpr Stub kObject{"O", nullptr, nullptr};
constexpr Stub kFlag{"B", nullptr, nullptr};
constexpr Stub kInt{"i", nullptr, nullptr};
constexpr Stub kFloat{"f", nullptr, nullptr};
constexpr Stub kTextToFalse{"s", nullptr, answerFalse};
constexpr Stub kEnableIdleSleep{"B", nullptr, [](StubArg* a) { return flagResult(a[0].byte == 0); }};
constexpr Stub kTextToEmpty{"s", nullptr, answerEmptyText};
constexpr Stub kIntToEmpty{"i", nullptr, answerEmptyText};

constexpr Stub kGameCenterLoad{"O", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[0].object, "(BsO)", 0, kGameCenter, Py_None);
    Py_RETURN_NONE;
}};

constexpr const char* kSensorKeywords[] = {"", "interval", nullptr};
constexpr Stub kSensor{"B|f", kSensorKeywords, nullptr};

constexpr Stub kGooglePlayQuery{"OO", nullptr, [](StubArg* a) -> PyObject* {
    if (!checkTexts(a[1].object, "GooglePlayQuery"))
        return nullptr;
    return replyNotSupported<kNotSupport>(a);
}};

constexpr Stub kGooglePlayConsume{"OO", nullptr, [](StubArg* a) -> PyObject* {
    PyObject* list = a[1].object;
    if (!PyList_Check(list))
        return failure("GooglePlayConsume", "expected a list of (text, text) tuples");
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        const char *first = nullptr, *second = nullptr;
        PyObject* item = PyList_GET_ITEM(list, i);
        if (!PyTuple_Check(item) || !PyArg_ParseTuple(item, "ss", &first, &second)) {
            if (!PyErr_Occurred())
                failure("GooglePlayConsume", "expected a list of (text, text) tuples");
            return nullptr;
        }
    }
    return replyNotSupported<kNotSupport>(a);
}};

constexpr Stub kCallbackAndList{"OO", nullptr, replyNotSupported<kNotSupport>};
constexpr Stub kAdvertisingId{"O", nullptr, replyNotSupported<kNotSupport>};
constexpr Stub kInitPurchaseManager{"issssO", nullptr, nullptr};
constexpr Stub kGetProductList{"OO", nullptr, nullptr};
constexpr Stub kGetOrderId{"sO", nullptr, nullptr};
constexpr Stub kPayForProduct{"sss", nullptr, nullptr};

constexpr const char* kAuthenticateKeywords[] = {"", "canLogin", nullptr};
constexpr char kGameCenterLower[] = "Platform not support Game center";
constexpr Stub kAuthenticate{"O|B", kAuthenticateKeywords, replyNotSupported<kGameCenterLower>};

constexpr Stub kAuthenticateChange{"O", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[0].object, "()");
    Py_RETURN_NONE;
}};

constexpr const char* kSubmitAchievementKeywords[] = {"", "", "", "showBanner", nullptr};
constexpr Stub kSubmitAchievement{"sfO|B", kSubmitAchievementKeywords, [](StubArg* a) -> PyObject* {
    callAtOnce(a[2].object, "(Bss)", 0, a[0].text, kGameCenter);
    Py_RETURN_NONE;
}};

constexpr Stub kSubmitScore{"siO", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[2].object, "(Bs)", 0, kGameCenter);
    Py_RETURN_NONE;
}};

constexpr Stub kLoadPlayerData{"OO", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[1].object, "(BsO)", 0, kGameCenter, Py_None);
    Py_RETURN_NONE;
}};

constexpr Stub kLoadPlayerImage{"sOs", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[1].object, "(Oss)", Py_None, a[0].text, kGameCenter);
    Py_RETURN_NONE;
}};

constexpr Stub kTopRangeScores{"iisiiO", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[5].object, "(BOO)", 0, Py_None, Py_None);
    Py_RETURN_NONE;
}};

// Location requests go to the location service, which answers their callbacks at once.
constexpr Stub kRequestGpsPermission{"OB", nullptr, [](StubArg* a) -> PyObject* {
    LocationManager::getInstance()->requestGPSPermission(a[0].object);
    Py_RETURN_NONE;
}};

constexpr const char* kLocationKeywords[] = {"", "", "accuracyType", "distanceFilter", "minTime", nullptr};
constexpr Stub kStartUpdateLocations{"iO|iff", kLocationKeywords, [](StubArg* a) -> PyObject* {
    LocationManager::getInstance()->startUpdateLocations(a[1].object);
    Py_RETURN_NONE;
}};

PyObject* stopUpdateLocations(PyObject*, PyObject*)
{
    LocationManager::getInstance();
    Py_RETURN_NONE;
}

PyObject* isGpsEnabled(PyObject*, PyObject*)
{
    LocationManager::getInstance();
    return flagResult(false);
}

constexpr const char* kPushKeywords[] = {"callback", "keyInfo", "enableTestMode", nullptr};
constexpr Stub kRegisterPush{"|OOB", kPushKeywords, nullptr};

constexpr const char* kLocalNotificationKeywords[] = {"",         "",     "",         "useSound",   "soundPath", "tag",
                                                      "title",    "subtitle", "attachment", "userInfo", nullptr};
constexpr Stub kAddLocalNotification{"iis|Bssssss", kLocalNotificationKeywords, nullptr};

// Callbacks kept for a call that never comes on this platform.
template <const char* Slot>
PyObject* keepFirst(StubArg* a)
{
    keepCallback(Slot, a[0].object);
    Py_RETURN_NONE;
}

constexpr char kFetchLastPhotoSlot[] = "g_FetchLastPhotoFunc";
constexpr char kLibraryVideoSlot[] = "g_GetLibraryVideoFunc";
constexpr char kCompressVideoSlot[] = "g_CompressVideoFunc";
constexpr char kLiveWallpaperSlot[] = "g_CreateLiveWallpaperFunc";
constexpr char kStopRecordSlot[] = "g_StopRecordVideoFunc";

constexpr const char* kFetchLastPhotoKeywords[] = {"", "saveTexFilePath", "width", "height", "isStrech", nullptr};
constexpr Stub kFetchLastPhoto{"O|sffB", kFetchLastPhotoKeywords, [](StubArg* a) -> PyObject* {
    keepWeakCallback(kFetchLastPhotoSlot, a[0].object);
    Py_RETURN_NONE;
}};

constexpr const char* kImageLibraryKeywords[] = {"", "", "width", "height", "isStrech", "isEdit", "sourceType",
                                                 "quality", nullptr};
constexpr Stub kImageFromLibrary{"Os|ffBBiB", kImageLibraryKeywords, [](StubArg* a) -> PyObject* {
    callAtOnce(a[0].object, "(Os)", Py_None, "");
    Py_RETURN_NONE;
}};

constexpr const char* kMultiImageKeywords[] = {"", "", "", "width", "height", "isStrech", "format", "quality", nullptr};
constexpr Stub kMultiImagesFromLibrary{"Osi|ffBiB", kMultiImageKeywords, [](StubArg* a) -> PyObject* {
    callAtOnce(a[0].object, "([]s)", "PC not support!");
    Py_RETURN_NONE;
}};

constexpr const char* kVideoLibraryKeywords[] = {"", "", "isEdit", "maxDuration", "sourceType", "quality", nullptr};
constexpr Stub kVideoFromLibrary{"Os|Bfii", kVideoLibraryKeywords, keepFirst<kLibraryVideoSlot>};

constexpr const char* kSaveImageKeywords[] = {"", "", "noCopy", nullptr};
constexpr Stub kSaveImageToLibrary{"sO|B", kSaveImageKeywords, [](StubArg* a) -> PyObject* {
    callAtOnce(a[1].object, "(Bs)", 0, "not support for win32");
    Py_RETURN_NONE;
}};

constexpr Stub kSaveVideoToLibrary{"sO", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[1].object, "(Bs)", 0, "not support for this platform");
    Py_RETURN_NONE;
}};

PyObject* requestPhotoPermission(PyObject*, PyObject* args)
{
    PyObject* callback = nullptr;
    if (!PyArg_ParseTuple(args, "O", &callback)) {
        engine::log("Py_RequestPhotoPermission parse error");
        return nullptr;
    }
    Py_RETURN_NONE;
}

// The slot keeps the callback (a bound method weakly) after the one reply.
constexpr Stub kOpenFaceScanView{"O", nullptr, [](StubArg* a) -> PyObject* {
    keepWeakCallback("g_GetScanImageCallback", a[0].object).call("(Bs)", 0, "platform not support");
    Py_RETURN_NONE;
}};

constexpr const char* kShareKeywords[] = {"title", "imagePath", "url", "excludeList", "callback", nullptr};
constexpr Stub kShareActivity{"|sssOO", kShareKeywords, [](StubArg* a) -> PyObject* {
    if (a[3].object && !checkTexts(a[3].object, "OpenIOSShareActivity"))
        return nullptr;
    callUnchecked(a[4].object, "(sBs)", "", 0, "Only support IOS6 or above");
    Py_RETURN_NONE;
}};

constexpr const char* kWeiboKeywords[] = {"", "", "", "", "appKey", nullptr};
constexpr Stub kRepostWeibo{"sssO|s", kWeiboKeywords, [](StubArg* a) -> PyObject* {
    callAtOnce(a[3].object, "(Bs)", 0, "Not support!");
    Py_RETURN_NONE;
}};

constexpr const char* kRecordKeywords[] = {"",         "frameRate",    "bitsPerSecond", "isLowRes", "saveAlbum", "callback",
                                           "stopCallback", "recordAudio", "useFmod",       "audioEncoder", nullptr};
constexpr Stub kStartRecordVideo{"s|IfBBOOBB", kRecordKeywords, [](StubArg* a) -> PyObject* {
    keepCallback(kStopRecordSlot, a[6].object);  // StopRecordVideo calls it
    return PyLong_FromLong(0);
}};

PyObject* stopRecordVideo(PyObject*, PyObject*)
{
    if (PyObject* stop = takeCallback(kStopRecordSlot)) {
        callAtOnce(stop, "()");
        Py_DECREF(stop);
    }
    Py_RETURN_NONE;
}

constexpr Stub kStartIosRecordVideo{"OOB", nullptr, nullptr};
constexpr const char* kThumbnailKeywords[] = {"", "", "saveThumbPath", "time", "width", "height", nullptr};
constexpr Stub kCreateVideoThumbnail{"si|sfff", kThumbnailKeywords, nullptr};
constexpr Stub kCompressVideo{"Ossi", nullptr, keepFirst<kCompressVideoSlot>};
constexpr const char* kWallpaperKeywords[] = {"", "", "debug", nullptr};
constexpr Stub kCreateLiveWallpaper{"Os|B", kWallpaperKeywords, keepFirst<kLiveWallpaperSlot>};
constexpr Stub kExecShellCommand{"sO", nullptr, nullptr};
constexpr const char* kVibrateKeywords[] = {"duration", nullptr};
constexpr Stub kDeviceVibrate{"|f", kVibrateKeywords, nullptr};
constexpr const char* kOrientationKeywords[] = {"", "isLockScreenRotation", nullptr};
constexpr Stub kSetScreenOrientation{"i|B", kOrientationKeywords, nullptr};
constexpr const char* kDeviceSettingKeywords[] = {"", "pyCallback", nullptr};
constexpr Stub kOpenDeviceSetting{"I|O", kDeviceSettingKeywords, nullptr};

constexpr const char* kQrScanKeywords[] = {"", "title", nullptr};
constexpr char kWin32NotSupport[] = "win32 not support";
constexpr Stub kOpenQrScanView{"O|s", kQrScanKeywords, replyNotSupported<kWin32NotSupport>};

constexpr const char* kParseQrKeywords[] = {"", "pixelFormat", nullptr};
constexpr Stub kParseQrTexture{"O|i", kParseQrKeywords, [](StubArg* a) -> PyObject* {
    PyObject* texture = a[0].object;
    if (texture == Py_None)
        Py_RETURN_NONE;
    if (!isRefObject(texture))
        return failure("ParseQRTexture", std::string("expected a texture object, not ") + Py_TYPE(texture)->tp_name);
    Ref* held = liveRef(texture);
    if (!held)
        Py_RETURN_NONE;
    if (!dynamic_cast<Texture2D*>(held))
        return failure("ParseQRTexture", std::string("expected a texture object, not ") + Py_TYPE(texture)->tp_name);
    return emptyText();  // there is no QR reader on this platform
}};

// Advance-sprite configurations and labels go to their subsystems' hooks (nothing changes
// until those are installed).
constexpr Stub kAddAdvanceSpriteConfig{"sB", nullptr, [](StubArg* a) -> PyObject* {
    if (SysAdvanceSpriteHooks* hooks = sysAdvanceSpriteHooks()) hooks->addConfig(a[0].text, a[1].byte != 0);
    Py_RETURN_NONE;
}};
constexpr Stub kPreloadAdvanceSprite{"sOi", nullptr, [](StubArg* a) -> PyObject* {
    if (SysAdvanceSpriteHooks* hooks = sysAdvanceSpriteHooks()) hooks->preloadAsync(a[0].text, a[1].object, a[2].integer);
    Py_RETURN_NONE;
}};
constexpr Stub kRemoveAdvanceSpriteConfig{"s", nullptr, [](StubArg* a) -> PyObject* {
    if (SysAdvanceSpriteHooks* hooks = sysAdvanceSpriteHooks()) hooks->removeConfig(a[0].text);
    Py_RETURN_NONE;
}};
PyObject* clearAllAdvanceSpriteConfigs(PyObject*, PyObject*) {
    if (SysAdvanceSpriteHooks* hooks = sysAdvanceSpriteHooks()) hooks->clearAllConfigs();
    Py_RETURN_NONE;
}
constexpr char kLabelStateSlot[] = "g_LabelStateCallback";
constexpr Stub kSetLabelStateCallBack{"O", nullptr, [](StubArg* a) -> PyObject* {
    if (SysTextHooks* hooks = sysTextHooks())
        hooks->setLabelStateCallBack(a[0].object);
    else
        keepFirst<kLabelStateSlot>(a);
    Py_RETURN_NONE;
}};
constexpr Stub kChineseUseFontSTXIHEI{"B", nullptr, [](StubArg* a) -> PyObject* {
    if (SysTextHooks* hooks = sysTextHooks()) hooks->setChineseUseFontSTXIHEI(a[0].byte != 0);
    Py_RETURN_NONE;
}};
constexpr Stub kGetTextSize{"ssi", nullptr, [](StubArg* a) -> PyObject* {
    SysTextHooks* hooks = sysTextHooks();
    const auto size = hooks ? hooks->getTextSize(a[0].text, a[1].text, a[2].integer) : std::pair<float, float>{};
    return Py_BuildValue("(ff)", double(size.first), double(size.second));
}};

PyObject* clearLabelStateCallBack(PyObject*, PyObject*)
{
    if (SysTextHooks* hooks = sysTextHooks()) hooks->clearLabelStateCallBack();
    keepCallback(kLabelStateSlot, nullptr);
    Py_RETURN_NONE;
}

constexpr const char* kJumpToAppKeywords[] = {"", "", "componentName", "callback", nullptr};
constexpr Stub kJumpToApp{"ss|sO", kJumpToAppKeywords, nullptr};

}  // namespace

PyMethodDef kStubMethods[] = {
    // Shared handlers.
    {"PrintLeak", noneAny, METH_VARARGS, nullptr},
    {"ReleasePyLeak", noneAny, METH_VARARGS, nullptr},
    {"HideCursor", noneAny, METH_VARARGS, nullptr},
    {"ShowCursor", noneAny, METH_VARARGS, nullptr},
    {"GetMacHardwareSerialNumber", noneAny, METH_VARARGS, nullptr},
    {"GetMacUDID", noneAny, METH_VARARGS, nullptr},
    {"CloseZQGameBoard", noneAny, METH_NOARGS, nullptr},
    {"DeleteEnginePatch", noneAny, METH_NOARGS, nullptr},
    {"ClearUniqueIdentifier", noneAny, METH_VARARGS, nullptr},
    {"RemoveAllLocalNotifications", noneAny, METH_NOARGS, nullptr},
    {"StopIOSRecordVideo", noneAny, METH_NOARGS, nullptr},
    {"InitGameCenter", noneAny, METH_NOARGS, nullptr},
    {"ShowAchievement", noneAny, METH_NOARGS, nullptr},
    {"ResetAchievements", noneAny, METH_NOARGS, nullptr},
    {"AndroidCreateShortCut", noneAny, METH_NOARGS, nullptr},
    {"GetIsDevelopVersion", falseAny, METH_VARARGS, nullptr},
    {"CheckHeadPhone", falseAny, METH_VARARGS, nullptr},
    {"GetForceTouchAvailable", falseAny, METH_VARARGS, nullptr},
    {"IsSupportGameCenter", falseAny, METH_VARARGS, nullptr},
    {"IsGameCenterAuthenticated", falseAny, METH_VARARGS, nullptr},
    {"AndroidIsTablet", falseAny, METH_VARARGS, nullptr},
    stubMethod<&kTextToFalse>("CanOpenUrl"),
    stubMethod<&kTextToFalse>("SetFileOrDirNotBackUp"),
    stubMethod<&kTextToFalse>("CheckInstall"),
    stubMethod<&kTextToFalse>("IsPackageRunning"),
    stubMethod<&kTextToFalse>("AndroidCheckHasFeature"),
    stubMethod<&kText>("SetUniqueIdentifierURL"),
    stubMethod<&kText>("RemoveLocalNotification"),
    stubMethod<&kText>("ShowLeaderboard"),
    stubMethod<&kObject>("SetFaceScanViewShowCallback"),
    stubMethod<&kObject>("SetFaceScanViewCancelCallback"),
    stubMethod<&kObject>("GetServiceNames"),
    {"GetBundleIdentifier", emptyTextNoArgs, METH_NOARGS, nullptr},
    {"GetAndroidId", emptyTextNoArgs, METH_NOARGS, nullptr},
    {"GetDeviceId", emptyTextNoArgs, METH_NOARGS, nullptr},
    {"GetAndroidOSVersion", emptyTextNoArgs, METH_NOARGS, nullptr},
    {"GetIdentifierForVendor", emptyTextNoArgs, METH_NOARGS, nullptr},
    {"GetIDFA", emptyTextNoArgs, METH_NOARGS, nullptr},
    {"GetAPKSignatures", emptyTextAny, METH_VARARGS, nullptr},
    {"GetApkMD5", emptyTextAny, METH_VARARGS, nullptr},
    {"GetExternalStorageDirectory", emptyTextNoArgs, METH_NOARGS, nullptr},
    {"GetExternalFilesDir", emptyTextNoArgs, METH_NOARGS, nullptr},
    stubMethod<&kTextToEmpty>("CheckIsRunning"),
    stubMethod<&kTextToEmpty>("GetFilesInPath"),
    {"GetGameCenterLocalPlayerId", noneAny, METH_NOARGS, nullptr},
    {"GetGameCenterLocalPlayerName", noneAny, METH_NOARGS, nullptr},
    stubMethod<&kGameCenterLoad>("LoadAchievements"),
    stubMethod<&kGameCenterLoad>("LoadAchievementDescriptions"),
    stubMethod<&kGameCenterLoad>("RetrieveGameCenterFriends"),
    stubMethod<&kFlag>("EnableFBAnalysis"),
    stubMethod<&kSensor>("DeviceSetAccelerometerEnabled"),
    stubMethod<&kSensor>("DeviceSetGyroEnabled"),
    stubMethod<&kInt>("AddSystemEventListener"),
    stubMethod<&kInt>("DeleteSystemEventListener"),
    {"GetAndroidBuildInfo", noneAny, METH_NOARGS, nullptr},
    {"GetResMissListByException", noneAny, METH_NOARGS, nullptr},
    stubMethod<&kInt>("GetAndroidInfo"),
    // The texture cache's reports (nothing is cached before the renderer's cache exists).
    {"DumpTextureMemInfo", noneAny, METH_NOARGS, nullptr},
    {"PrintCachedTextures", noneAny, METH_NOARGS, nullptr},
    // Purchases, game centre, location, photos, video, sharing, device.
    stubMethod<&kGooglePlayQuery>("GooglePlayQuery"),
    stubMethod<&kGooglePlayConsume>("GooglePlayConsume"),
    stubMethod<&kCallbackAndList>("GetSkuDetails"),
    stubMethod<&kAdvertisingId>("GetAdvertisingId"),
    stubMethod<&kInitPurchaseManager>("InitPurchaseManager"),
    stubMethod<&kGetProductList>("GetProductList"),
    stubMethod<&kGetOrderId>("GetOrderID"),
    stubMethod<&kPayForProduct>("PayForProduct"),
    {"GetAllUndonePayInfo", noneAny, METH_NOARGS, nullptr},
    stubMethod<&kAuthenticate>("AuthenticateLocalUser"),
    stubMethod<&kAuthenticateChange>("RegisterAuthenticateChangeNotification"),
    stubMethod<&kSubmitAchievement>("SubmitAchievement"),
    stubMethod<&kSubmitScore>("SubmitScore"),
    stubMethod<&kLoadPlayerData>("LoadGameCenterPlayerData"),
    stubMethod<&kLoadPlayerImage>("LoadGameCenterPlayerImage"),
    stubMethod<&kTopRangeScores>("RetrieveTopRangePlayerScores"),
    stubMethod<&kRequestGpsPermission>("RequestGPSPermission"),
    {"IsGPSEnabled", isGpsEnabled, METH_NOARGS, nullptr},
    stubMethod<&kStartUpdateLocations>("StartUpdateLocations"),
    {"StopUpdateLocations", stopUpdateLocations, METH_NOARGS, nullptr},
    stubMethod<&kRegisterPush>("RegisterPushNotification"),
    stubMethod<&kAddLocalNotification>("AddLocalNotification"),
    stubMethod<&kFetchLastPhoto>("FetchLastPhoto"),
    stubMethod<&kImageFromLibrary>("GetImageFromPhotoLibrary"),
    stubMethod<&kMultiImagesFromLibrary>("GetMultiImagesFromPhotoLibrary"),
    stubMethod<&kVideoFromLibrary>("GetVideoFromPhotoLibrary"),
    stubMethod<&kSaveImageToLibrary>("SaveImageToPhotoLibrary"),
    stubMethod<&kSaveVideoToLibrary>("SaveVideoToPhotoLibrary"),
    {"RequestPhotoPermission", requestPhotoPermission, METH_VARARGS, nullptr},
    stubMethod<&kOpenFaceScanView>("OpenFaceScanView"),
    stubMethod<&kShareActivity>("OpenIOSShareActivity"),
    stubMethod<&kRepostWeibo>("RepostSinaWeibo"),
    stubMethod<&kStartRecordVideo>("StartRecordVideo"),
    {"StopRecordVideo", stopRecordVideo, METH_NOARGS, nullptr},
    stubMethod<&kStartIosRecordVideo>("StartIOSRecordVideo"),
    stubMethod<&kText>("GetVideoInfo"),
    stubMethod<&kCreateVideoThumbnail>("CreateVideoThumbnail"),
    stubMethod<&kCompressVideo>("CompressVideo"),
    stubMethod<&kCreateLiveWallpaper>("CreateLiveWallpaper"),
    stubMethod<&kExecShellCommand>("ExecShellCommand"),
    stubMethod<&kDeviceVibrate>("DeviceVibrate"),
    stubMethod<&kFloat>("SetScreenBrightness"),
    stubMethod<&kSetScreenOrientation>("SetScreenOrientation"),
    {"GetDeviceVolume", zeroFloat, METH_NOARGS, nullptr},
    {"SetDeviceVolume", noneAny, METH_VARARGS, nullptr},
    stubMethod<&kOpenDeviceSetting>("OpenDeviceSetting"),
    {"GetIsIpad", zeroAny, METH_NOARGS, nullptr},
    {"GetIsIphone5", zeroAny, METH_NOARGS, nullptr},
    {"GetInfoPlistDict", emptyDictionary, METH_NOARGS, nullptr},
    stubMethod<&kTextToFalse>("HasClassName"),
    stubMethod<&kIntToEmpty>("GetTelephonyInfo"),
    stubMethod<&kTextToEmpty>("GetSpecificSDKVersion"),
    stubMethod<&kText>("OpenApk"),
    stubMethod<&kText>("InstallApk"),
    stubMethod<&kFlag>("SetAndroidUseAssetFiles"),
    stubMethod<&kJumpToApp>("JumpToApp"),
    stubMethod<&kEnableIdleSleep>("EnableIdleSleep"),
    stubMethod<&kAddAdvanceSpriteConfig>("AddAdvanceSpriteConfig"),
    stubMethod<&kRemoveAdvanceSpriteConfig>("RemoveAdvanceSpriteConfig"),
    {"ClearAllAdvanceSpriteConfigs", clearAllAdvanceSpriteConfigs, METH_NOARGS, nullptr},
    stubMethod<&kPreloadAdvanceSprite>("PreloadAdvanceSpriteAsync"),
    stubMethod<&kSetLabelStateCallBack>("SetLabelStateCallBack"),
    {"ClearLabelStateCallBack", clearLabelStateCallBack, METH_NOARGS, nullptr},
    stubMethod<&kChineseUseFontSTXIHEI>("ChineseUseFontSTXIHEI"),
    stubMethod<&kGetTextSize>("GetTextSize"),
    // QR codes.
    stubMethod<&kParseQrTexture>("ParseQRTexture"),
    stubMethod<&kOpenQrScanView>("OpenQRScanView"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
