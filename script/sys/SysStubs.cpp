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

// Reason text for the replies that are built with a format string. As a pointer to a literal it
// cannot be a template argument; the reasons passed to replyNotSupported are arrays for that
// reason.
constexpr const char* kGameCenter = "Platform not support Game Center";

// Reads neither parameter, so it can stand behind METH_NOARGS and METH_VARARGS entries alike. With
// the first Python itself rejects arguments; with the second any positional ones are accepted and
// ignored, while keywords still raise a TypeError.
PyObject* noneAny(PyObject*, PyObject*) { Py_RETURN_NONE; }
// For yes-or-no questions whose answer is fixed. The scripts get a real value to test and not
// None, so code that compares the answer with 0 works too.
PyObject* falseAny(PyObject*, PyObject*) { return flagResult(false); }
PyObject* emptyTextNoArgs(PyObject*, PyObject*) { return emptyText(); }
// Has the same body as the handler above. What a call may carry is decided by the flag in
// kStubMethods, so check the flag, not the name, before moving an entry from one to the other.
PyObject* emptyTextAny(PyObject*, PyObject*) { return emptyText(); }
// The dict is new for each call, so a script may fill it without affecting later callers.
PyObject* emptyDictionary(PyObject*, PyObject*) { return PyDict_New(); }
// Gives a float and not an int, so arithmetic and formatting in scripts see the type a real volume
// would have.
PyObject* zeroFloat(PyObject*, PyObject*) { return PyFloat_FromDouble(0.0); }
PyObject* zeroAny(PyObject*, PyObject*) { return PyLong_FromLong(0); }

// This form is for the Stub shapes: it runs once the arguments have been parsed into StubArg
// values, so a call with wrong arguments fails before the fixed answer is given.
PyObject* answerFalse(StubArg*) { return flagResult(false); }
PyObject* answerEmptyText(StubArg*) { return emptyText(); }

// A stub whose first argument is the callback, called with reply.
template <const char* Reply>
PyObject* replyNotSupported(StubArg* a)
{
    // The format describes the callback's argument tuple, so the parentheses matter: with
    // kNotSupport as Reply the script's function is called as callback(0, 'not support'). The
    // first argument of the shape must therefore be the callback.
    callAtOnce(a[0].object, "(Bs)", 0, Reply);
    // The stub itself answers None; the script learns of the refusal through its callback. That
    // call has already been made when the stub returns, so scripts must be ready for a reply that
    // arrives before the function they called is done.
    Py_RETURN_NONE;
}

// An array with static storage, because a template parameter of type const char* cannot take a
// string literal or a pointer to one. Reply texts given to replyNotSupported follow this form.
constexpr char kNotSupport[] = "not support";

// Converts the list just to find out whether it is valid; the texts are dropped on return. Callers
// answer false with nullptr, so a Python exception has to be set by then. method is passed on to
// textsOf to name the C_sys function.
bool checkTexts(PyObject* list, const char* method)
{
    std::vector<std::string> texts;
    return textsOf(list, texts, method);
}

// Positional shapes without an answer.
constexpr Stub kText{"s", nullptr, nullptr};
// Requires one argument but puts no condition on its type, so None passes too. With no answer
// function the object is neither called nor kept by this file.
constexpr Stub kObject{"O", nullptr, nullptr};
// "B" reads a bool or an int into one byte without a range check, so True arrives as 1 and 256 as
// 0.
constexpr Stub kFlag{"B", nullptr, nullptr};
constexpr Stub kInt{"i", nullptr, nullptr};
// "f" takes a Python int as well as a float, so SetScreenBrightness(1) and
// SetScreenBrightness(1.0) are both accepted.
constexpr Stub kFloat{"f", nullptr, nullptr};
// Shared by the questions about a link, path, package, feature or class name. The text has to be a
// str but its content plays no part in the answer.
constexpr Stub kTextToFalse{"s", nullptr, answerFalse};
// The answer is the opposite of the flag: False arrives as byte 0 and gives 1, True arrives as 1
// and gives 0.
constexpr Stub kEnableIdleSleep{"B", nullptr, [](StubArg* a) { return flagResult(a[0].byte == 0); }};
constexpr Stub kTextToEmpty{"s", nullptr, answerEmptyText};
// Differs from the shape above in the argument alone: a number selects the item, and the answer is
// a text whichever number is passed.
constexpr Stub kIntToEmpty{"i", nullptr, answerEmptyText};

// Shared by the three loaders that take just a callback. The None in third place stands where the
// loaded data would be, so a callback written with three parameters can be called unchanged.
constexpr Stub kGameCenterLoad{"O", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[0].object, "(BsO)", 0, kGameCenter, Py_None);
    Py_RETURN_NONE;
}};

// An empty name makes a parameter positional-only, and nullptr ends the list. There must be as
// many names as units in the format: "B|f" has two, for the flag and interval. The other keyword
// lists in this file follow the same rule.
constexpr const char* kSensorKeywords[] = {"", "interval", nullptr};
// Serves both the accelerometer and the gyroscope. Having no answer function, it checks the
// arguments and nothing more.
constexpr Stub kSensor{"B|f", kSensorKeywords, nullptr};

// The return type is written out because the body returns both nullptr and a PyObject pointer,
// which the compiler could not deduce as one type. The callback is argument 0, where
// replyNotSupported looks for it.
constexpr Stub kGooglePlayQuery{"OO", nullptr, [](StubArg* a) -> PyObject* {
    // The list is checked before the reply, so a bad list raises an exception in the calling
    // script and the callback is not called at all.
    if (!checkTexts(a[1].object, "GooglePlayQuery"))
        return nullptr;
    return replyNotSupported<kNotSupport>(a);
}};

// Walks the whole list before replying: each entry must be a tuple of exactly two texts. [('a',
// 'b')] and an empty list lead to the callback, while ['a'] and [('a',)] raise an exception and
// leave it uncalled.
constexpr Stub kGooglePlayConsume{"OO", nullptr, [](StubArg* a) -> PyObject* {
    PyObject* list = a[1].object;
    // The GET_SIZE and GET_ITEM macros below do no checking of their own, so anything but a list
    // must be turned away first.
    if (!PyList_Check(list))
        return failure("GooglePlayConsume", "expected a list of (text, text) tuples");
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        const char *first = nullptr, *second = nullptr;
        // A borrowed reference: the list keeps the item alive, so there is nothing to release on
        // any way out of the loop.
        PyObject* item = PyList_GET_ITEM(list, i);
        // The tuple test comes first because PyArg_ParseTuple demands a tuple and reports anything
        // else as an internal error. The two texts are parsed to check them and not used
        // afterwards.
        if (!PyTuple_Check(item) || !PyArg_ParseTuple(item, "ss", &first, &second)) {
            // Tells the two failures apart. A tuple of the wrong length or content has left the
            // parser's own exception, which is more exact and is kept; an item that is no tuple
            // has set none yet, so one is raised here.
            if (!PyErr_Occurred())
                failure("GooglePlayConsume", "expected a list of (text, text) tuples");
            return nullptr;
        }
    }
    return replyNotSupported<kNotSupport>(a);
}};

// The second argument is not looked into, unlike in GooglePlayQuery, so a list with wrong entries
// still gets the not-supported reply.
constexpr Stub kCallbackAndList{"OO", nullptr, replyNotSupported<kNotSupport>};
constexpr Stub kAdvertisingId{"O", nullptr, replyNotSupported<kNotSupport>};
// The six units stand for the kind, four texts and the callback, all of them required. The
// callback gets no reply, so a script must not wait for one before going on.
constexpr Stub kInitPurchaseManager{"issssO", nullptr, nullptr};
// Also silent: the callback is accepted but not called, whereas GetSkuDetails answers a similar
// request with a reply.
constexpr Stub kGetProductList{"OO", nullptr, nullptr};
constexpr Stub kGetOrderId{"sO", nullptr, nullptr};
constexpr Stub kPayForProduct{"sss", nullptr, nullptr};

// canLogin can be passed by name while the callback cannot. Scripts depend on these names, so
// renaming one breaks calls that use it.
constexpr const char* kAuthenticateKeywords[] = {"", "canLogin", nullptr};
// Differs from kGameCenter in the small c of "center" and in being an array, which
// replyNotSupported needs. A script that compares reasons would see two different texts.
constexpr char kGameCenterLower[] = "Platform not support Game center";
constexpr Stub kAuthenticate{"O|B", kAuthenticateKeywords, replyNotSupported<kGameCenterLower>};

// The empty parentheses call the callback without arguments. It is told that the state may have
// changed, not what it is, and this one call is made during the registration itself.
constexpr Stub kAuthenticateChange{"O", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[0].object, "()");
    Py_RETURN_NONE;
}};

constexpr const char* kSubmitAchievementKeywords[] = {"", "", "", "showBanner", nullptr};
// The callback sits at index 2, after the identifier and the percentage, since StubArg values
// follow the order of the format. The optional showBanner comes after it and does not change the
// reply.
constexpr Stub kSubmitAchievement{"sfO|B", kSubmitAchievementKeywords, [](StubArg* a) -> PyObject* {
    // The identifier is sent back between the 0 and the reason, so one callback can serve several
    // achievements. For 'first_win' the call is callback(0, 'first_win', reason).
    callAtOnce(a[2].object, "(Bss)", 0, a[0].text, kGameCenter);
    Py_RETURN_NONE;
}};

// The score is read with "i", so it has to be an integer; a float raises an exception and the
// callback is not called.
constexpr Stub kSubmitScore{"siO", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[2].object, "(Bs)", 0, kGameCenter);
    Py_RETURN_NONE;
}};

// The callback is the second argument here, not the first as in kGameCenterLoad, though the reply
// has the same three parts. The list of players is accepted without a look at its entries.
constexpr Stub kLoadPlayerData{"OO", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[1].object, "(BsO)", 0, kGameCenter, Py_None);
    Py_RETURN_NONE;
}};

// The reply has its own order: None in the place of the image, then the player the script asked
// for, then the reason. There is no leading 0, so a callback tests the first value against None.
constexpr Stub kLoadPlayerImage{"sOs", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[1].object, "(Oss)", Py_None, a[0].text, kGameCenter);
    Py_RETURN_NONE;
}};

// The callback is the last of six arguments, hence index 5. The reply carries no reason text: a 0
// is followed by two None values for the data.
constexpr Stub kTopRangeScores{"iisiiO", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[5].object, "(BOO)", 0, Py_None, Py_None);
    Py_RETURN_NONE;
}};

// Location requests go to the location service, which answers their callbacks at once.
constexpr Stub kRequestGpsPermission{"OB", nullptr, [](StubArg* a) -> PyObject* {
    // Just the callback is handed to the service; the flag is read to check the call and goes no
    // further. What the callback receives is decided by LocationManager, not by a format here.
    LocationManager::getInstance()->requestGPSPermission(a[0].object);
    Py_RETURN_NONE;
}};

constexpr const char* kLocationKeywords[] = {"", "", "accuracyType", "distanceFilter", "minTime", nullptr};
// The kind comes first, so the callback is at index 1. The accuracy, distance and time settings
// are parsed, which keeps calls with those keywords valid, but are not passed on.
constexpr Stub kStartUpdateLocations{"iO|iff", kLocationKeywords, [](StubArg* a) -> PyObject* {
    LocationManager::getInstance()->startUpdateLocations(a[1].object);
    Py_RETURN_NONE;
}};

PyObject* stopUpdateLocations(PyObject*, PyObject*)
{
    LocationManager::getInstance();
    Py_RETURN_NONE;
}

// The 0 is fixed here and not asked of the service, so it cannot change while the program runs.
PyObject* isGpsEnabled(PyObject*, PyObject*)
{
    LocationManager::getInstance();
    return flagResult(false);
}

constexpr const char* kPushKeywords[] = {"callback", "keyInfo", "enableTestMode", nullptr};
// The bar comes first, so a call without arguments is valid as well. A callback given here gets no
// device token or error reply.
constexpr Stub kRegisterPush{"|OOB", kPushKeywords, nullptr};

// The ten names match the ten units of "iis|Bssssss": three positional-only ones for the delay,
// the repeat and the text, then seven that can be passed by name. Keep both in step when one
// changes.
constexpr const char* kLocalNotificationKeywords[] = {"",         "",     "",         "useSound",   "soundPath", "tag",
                                                      "title",    "subtitle", "attachment", "userInfo", nullptr};
constexpr Stub kAddLocalNotification{"iis|Bssssss", kLocalNotificationKeywords, nullptr};

// Callbacks kept for a call that never comes on this platform.
template <const char* Slot>
PyObject* keepFirst(StubArg* a)
{
    // The slot name is the key under which the callback is found again. The argument itself is
    // borrowed from the caller for the time of the call, which is why it has to be stored through
    // keepCallback and not as a bare pointer.
    keepCallback(Slot, a[0].object);
    Py_RETURN_NONE;
}

// The slot names are arrays so that they can serve as template arguments of keepFirst, although
// this one is passed as an ordinary argument.
constexpr char kFetchLastPhotoSlot[] = "g_FetchLastPhotoFunc";
constexpr char kLibraryVideoSlot[] = "g_GetLibraryVideoFunc";
constexpr char kCompressVideoSlot[] = "g_CompressVideoFunc";
constexpr char kLiveWallpaperSlot[] = "g_CreateLiveWallpaperFunc";
// Shared by kStartRecordVideo, which fills the slot, and stopRecordVideo, which takes the callback
// out again. Both must use this constant, or the stop callback would not be found.
constexpr char kStopRecordSlot[] = "g_StopRecordVideoFunc";

// isStrech is spelled this way in the interface the scripts use. Correcting it here would make
// calls that pass it by name fail with a TypeError.
constexpr const char* kFetchLastPhotoKeywords[] = {"", "saveTexFilePath", "width", "height", "isStrech", nullptr};
// Uses the weak form of keeping, unlike keepFirst: a bound method in the slot does not keep its
// object alive, so a closed panel can still be freed after asking for a photo.
constexpr Stub kFetchLastPhoto{"O|sffB", kFetchLastPhotoKeywords, [](StubArg* a) -> PyObject* {
    keepWeakCallback(kFetchLastPhotoSlot, a[0].object);
    Py_RETURN_NONE;
}};

constexpr const char* kImageLibraryKeywords[] = {"", "", "width", "height", "isStrech", "isEdit", "sourceType",
                                                 "quality", nullptr};
// The save path, sizes and quality are read and go unused. The eight units "OsffBBiB" line up with
// the eight names above, two of them positional-only.
constexpr Stub kImageFromLibrary{"Os|ffBBiB", kImageLibraryKeywords, [](StubArg* a) -> PyObject* {
    // Replies with None for the image and an empty text, so this callback gets no reason; a script
    // recognises the refusal by the None.
    callAtOnce(a[0].object, "(Os)", Py_None, "");
    Py_RETURN_NONE;
}};

constexpr const char* kMultiImageKeywords[] = {"", "", "", "width", "height", "isStrech", "format", "quality", nullptr};
constexpr Stub kMultiImagesFromLibrary{"Osi|ffBiB", kMultiImageKeywords, [](StubArg* a) -> PyObject* {
    // "[]" in the format builds an empty list, so the callback receives ([], reason) and a loop
    // over the chosen images simply runs zero times.
    callAtOnce(a[0].object, "([]s)", "PC not support!");
    Py_RETURN_NONE;
}};

constexpr const char* kVideoLibraryKeywords[] = {"", "", "isEdit", "maxDuration", "sourceType", "quality", nullptr};
// Keeps the callback and sends no reply, unlike the image requests above, so a script sees neither
// a video nor a refusal.
constexpr Stub kVideoFromLibrary{"Os|Bfii", kVideoLibraryKeywords, keepFirst<kLibraryVideoSlot>};

constexpr const char* kSaveImageKeywords[] = {"", "", "noCopy", nullptr};
// The path comes first and the callback second, hence index 1. noCopy is optional and has no
// influence on the reply.
constexpr Stub kSaveImageToLibrary{"sO|B", kSaveImageKeywords, [](StubArg* a) -> PyObject* {
    callAtOnce(a[1].object, "(Bs)", 0, "not support for win32");
    Py_RETURN_NONE;
}};

// The reason differs from the one for images, so scripts should test the leading 0 and not the
// text.
constexpr Stub kSaveVideoToLibrary{"sO", nullptr, [](StubArg* a) -> PyObject* {
    callAtOnce(a[1].object, "(Bs)", 0, "not support for this platform");
    Py_RETURN_NONE;
}};

// Parses by hand and not through a Stub so that a failed call is logged as well. The callback is
// neither called nor kept, so the script gets no answer about the permission.
PyObject* requestPhotoPermission(PyObject*, PyObject* args)
{
    PyObject* callback = nullptr;
    if (!PyArg_ParseTuple(args, "O", &callback)) {
        engine::log("Py_RequestPhotoPermission parse error");
        // The parser's exception is still pending, so the script sees the error in addition to the
        // log entry.
        return nullptr;
    }
    Py_RETURN_NONE;
}

// The slot keeps the callback (a bound method weakly) after the one reply.
constexpr Stub kOpenFaceScanView{"O", nullptr, [](StubArg* a) -> PyObject* {
    // keepWeakCallback hands back the stored callback, and the reply is made through that and not
    // through the argument. The slot is therefore filled before the script's function runs.
    keepWeakCallback("g_GetScanImageCallback", a[0].object).call("(Bs)", 0, "platform not support");
    Py_RETURN_NONE;
}};

constexpr const char* kShareKeywords[] = {"title", "imagePath", "url", "excludeList", "callback", nullptr};
// With all five arguments optional, those left out have no object. excludeList is index 3 and
// callback index 4 in the order of "sssOO".
constexpr Stub kShareActivity{"|sssOO", kShareKeywords, [](StubArg* a) -> PyObject* {
    // Tests for null first, because an omitted list has nothing to check. A list that was given
    // but holds something other than texts raises an exception before any reply.
    if (a[3].object && !checkTexts(a[3].object, "OpenIOSShareActivity"))
        return nullptr;
    // The reply starts with an empty text and then goes on with the usual 0 and reason, so the
    // success flag is the second value here.
    callUnchecked(a[4].object, "(sBs)", "", 0, "Only support IOS6 or above");
    Py_RETURN_NONE;
}};

constexpr const char* kWeiboKeywords[] = {"", "", "", "", "appKey", nullptr};
// Three texts come before the callback, which puts it at index 3. appKey may be left out or passed
// by name and is not used in the reply.
constexpr Stub kRepostWeibo{"sssO|s", kWeiboKeywords, [](StubArg* a) -> PyObject* {
    callAtOnce(a[3].object, "(Bs)", 0, "Not support!");
    Py_RETURN_NONE;
}};

// The ten names match "s|IfBBOOBBB" one to one. Counting from 0, callback is at index 5 and
// stopCallback at index 6, so inserting a name means adjusting the index used below.
constexpr const char* kRecordKeywords[] = {"",         "frameRate",    "bitsPerSecond", "isLowRes", "saveAlbum", "callback",
                                           "stopCallback", "recordAudio", "useFmod",       "audioEncoder", nullptr};
constexpr Stub kStartRecordVideo{"s|IfBBOOBBB", kRecordKeywords, [](StubArg* a) -> PyObject* {
    // Runs on each call, so the slot follows the latest StartRecordVideo. When stopCallback is
    // left out there is no object to store, and null is what clearLabelStateCallBack passes to
    // drop a callback. The ordinary callback at index 5 is not called.
    keepCallback(kStopRecordSlot, a[6].object);  // StopRecordVideo calls it
    return PyLong_FromLong(0);
}};

// The other half of StartRecordVideo: a script that starts and stops a recording gets its stop
// callback although nothing was recorded, so its own clean-up still runs. Without a kept callback
// the call does nothing.
PyObject* stopRecordVideo(PyObject*, PyObject*)
{
    // Taking the callback out before calling it means a second StopRecordVideo finds the slot
    // empty, and the callback may itself start a new recording and fill the slot again.
    if (PyObject* stop = takeCallback(kStopRecordSlot)) {
        callAtOnce(stop, "()");
        // takeCallback hands its reference over to this function, so it must be released here, and
        // not before the call has finished.
        Py_DECREF(stop);
    }
    Py_RETURN_NONE;
}

constexpr Stub kStartIosRecordVideo{"OOB", nullptr, nullptr};
constexpr const char* kThumbnailKeywords[] = {"", "", "saveThumbPath", "time", "width", "height", nullptr};
// The six units cover the path, the kind and four optional settings. Nothing is written to
// saveThumbPath, so a script should check that the file is there before using it.
constexpr Stub kCreateVideoThumbnail{"si|sfff", kThumbnailKeywords, nullptr};
// The callback comes first, which is what keepFirst stores; the two paths and the quality are
// checked for their type and dropped.
constexpr Stub kCompressVideo{"Ossi", nullptr, keepFirst<kCompressVideoSlot>};
constexpr const char* kWallpaperKeywords[] = {"", "", "debug", nullptr};
constexpr Stub kCreateLiveWallpaper{"Os|B", kWallpaperKeywords, keepFirst<kLiveWallpaperSlot>};
// Reads the command as a text and leaves it at that: no process is started, and the callback is
// not told.
constexpr Stub kExecShellCommand{"sO", nullptr, nullptr};
constexpr const char* kVibrateKeywords[] = {"duration", nullptr};
// The duration may be left out; the 0.4 in the help text is documentation and is not stored in
// this shape.
constexpr Stub kDeviceVibrate{"|f", kVibrateKeywords, nullptr};
constexpr const char* kOrientationKeywords[] = {"", "isLockScreenRotation", nullptr};
constexpr Stub kSetScreenOrientation{"i|B", kOrientationKeywords, nullptr};
constexpr const char* kDeviceSettingKeywords[] = {"", "pyCallback", nullptr};
// "I" reads the page as an unsigned number without a range check, so a negative page does not
// raise an exception.
constexpr Stub kOpenDeviceSetting{"I|O", kDeviceSettingKeywords, nullptr};

constexpr const char* kQrScanKeywords[] = {"", "title", nullptr};
constexpr char kWin32NotSupport[] = "win32 not support";
// The title is optional and unused. The reply is the usual pair, with a reason of its own:
// callback(0, 'win32 not support').
constexpr Stub kOpenQrScanView{"O|s", kQrScanKeywords, replyNotSupported<kWin32NotSupport>};

constexpr const char* kParseQrKeywords[] = {"", "pixelFormat", nullptr};
// Sorts its argument in a fixed order: None gives None, a foreign object raises an error, a
// released wrapper gives None, a live object that is no texture raises an error, and a texture
// gives an empty text. pixelFormat is parsed but has no effect.
constexpr Stub kParseQrTexture{"O|i", kParseQrKeywords, [](StubArg* a) -> PyObject* {
    PyObject* texture = a[0].object;
    // Must come before the type check, because None is not an engine wrapper and would otherwise
    // be reported as a wrong type.
    if (texture == Py_None)
        Py_RETURN_NONE;
    if (!isRefObject(texture))
        return failure("ParseQRTexture", std::string("expected a texture object, not ") + Py_TYPE(texture)->tp_name);
    Ref* held = liveRef(texture);
    // Has to be tested before the cast: a dynamic_cast of null gives null again, and a texture
    // that was merely released would then be reported as an object of the wrong type.
    if (!held)
        Py_RETURN_NONE;
    // The wrapper check above lets through any engine object, so a sprite, for example, gets this
    // far. The cast looks at the real type of the object and not at the type of its Python
    // wrapper.
    if (!dynamic_cast<Texture2D*>(held))
        return failure("ParseQRTexture", std::string("expected a texture object, not ") + Py_TYPE(texture)->tp_name);
    return emptyText();  // there is no QR reader on this platform
}};

// Advance-sprite configurations and labels go to their subsystems' hooks (nothing changes
// until those are installed).
constexpr Stub kAddAdvanceSpriteConfig{"sB", nullptr, [](StubArg* a) -> PyObject* {
    // The hooks are looked up anew on each call, so a subsystem installed later is used from the
    // next call on. Until then the request is dropped, not queued, and the script gets None either
    // way.
    if (SysAdvanceSpriteHooks* hooks = sysAdvanceSpriteHooks()) hooks->addConfig(a[0].text, a[1].byte != 0);
    Py_RETURN_NONE;
}};
// The callback and the number are handed to the hook as they came. Without hooks nothing is loaded
// and the callback is not called, so a script must not rely on it to go on.
constexpr Stub kPreloadAdvanceSprite{"sOi", nullptr, [](StubArg* a) -> PyObject* {
    if (SysAdvanceSpriteHooks* hooks = sysAdvanceSpriteHooks()) hooks->preloadAsync(a[0].text, a[1].object, a[2].integer);
    Py_RETURN_NONE;
}};
constexpr Stub kRemoveAdvanceSpriteConfig{"s", nullptr, [](StubArg* a) -> PyObject* {
    if (SysAdvanceSpriteHooks* hooks = sysAdvanceSpriteHooks()) hooks->removeConfig(a[0].text);
    Py_RETURN_NONE;
}};
// Takes no arguments, so it is an ordinary METH_NOARGS handler and needs no Stub shape; the
// handling of absent hooks is the same as above.
PyObject* clearAllAdvanceSpriteConfigs(PyObject*, PyObject*) {
    if (SysAdvanceSpriteHooks* hooks = sysAdvanceSpriteHooks()) hooks->clearAllConfigs();
    Py_RETURN_NONE;
}
constexpr char kLabelStateSlot[] = "g_LabelStateCallback";
// The callback goes to one of two places: the text subsystem when its hooks are installed, or a
// named slot when they are not. clearLabelStateCallBack has to know both.
constexpr Stub kSetLabelStateCallBack{"O", nullptr, [](StubArg* a) -> PyObject* {
    if (SysTextHooks* hooks = sysTextHooks())
        hooks->setLabelStateCallBack(a[0].object);
    else
        keepFirst<kLabelStateSlot>(a);
    Py_RETURN_NONE;
}};
constexpr Stub kChineseUseFontSTXIHEI{"B", nullptr, [](StubArg* a) -> PyObject* {
    // The comparison turns the parsed byte into a real bool, so any non-zero value counts as on.
    // Without hooks the choice is not remembered.
    if (SysTextHooks* hooks = sysTextHooks()) hooks->setChineseUseFontSTXIHEI(a[0].byte != 0);
    Py_RETURN_NONE;
}};
constexpr Stub kGetTextSize{"ssi", nullptr, [](StubArg* a) -> PyObject* {
    SysTextHooks* hooks = sysTextHooks();
    // With no text subsystem the empty braces give a pair of zeros, so the script receives (0.0,
    // 0.0) and not None and can still unpack a width and a height. Layout code that divides by the
    // result should allow for that.
    const auto size = hooks ? hooks->getTextSize(a[0].text, a[1].text, a[2].integer) : std::pair<float, float>{};
    return Py_BuildValue("(ff)", double(size.first), double(size.second));
}};

PyObject* clearLabelStateCallBack(PyObject*, PyObject*)
{
    if (SysTextHooks* hooks = sysTextHooks()) hooks->clearLabelStateCallBack();
    // The slot is cleared even when hooks exist, because the callback may have been set before
    // they were installed and would still be held there. Passing null drops what the slot holds.
    keepCallback(kLabelStateSlot, nullptr);
    Py_RETURN_NONE;
}

constexpr const char* kJumpToAppKeywords[] = {"", "", "componentName", "callback", nullptr};
// The callback is optional and gets no reply. The function answers None, so the script is not told
// that no other app was opened.
constexpr Stub kJumpToApp{"ss|sO", kJumpToAppKeywords, nullptr};

}  // namespace

// stubMethod takes the address of a shape as a template argument, which is why the shapes are
// constants with static storage. Entries that share a shape share its parsing and its answer, so
// changing a shape changes them all. The default values in the help texts are not part of the
// shapes: change the text when a script-visible default changes. The entry of nulls must stay
// last, as it ends the table.
PyMethodDef kStubMethods[] = {
    // Shared handlers.
    {"PrintLeak", noneAny, METH_VARARGS,
     "PrintLeak(*args: object) -> None\nDoes nothing on this platform"},
    {"ReleasePyLeak", noneAny, METH_VARARGS,
     "ReleasePyLeak(*args: object) -> None\nDoes nothing on this platform"},
    {"HideCursor", noneAny, METH_VARARGS,
     "HideCursor(*args: object) -> None\nDoes nothing on this platform"},
    {"ShowCursor", noneAny, METH_VARARGS,
     "ShowCursor(*args: object) -> None\nDoes nothing on this platform"},
    {"GetMacHardwareSerialNumber", noneAny, METH_VARARGS,
     "GetMacHardwareSerialNumber(*args: object) -> None\nDoes nothing on this platform"},
    {"GetMacUDID", noneAny, METH_VARARGS,
     "GetMacUDID(*args: object) -> None\nDoes nothing on this platform"},
    {"CloseZQGameBoard", noneAny, METH_NOARGS,
     "CloseZQGameBoard() -> None\nDoes nothing on this platform"},
    {"DeleteEnginePatch", noneAny, METH_NOARGS,
     "DeleteEnginePatch() -> None\nDoes nothing on this platform"},
    {"ClearUniqueIdentifier", noneAny, METH_VARARGS,
     "ClearUniqueIdentifier(*args: object) -> None\nDoes nothing on this platform"},
    {"RemoveAllLocalNotifications", noneAny, METH_NOARGS,
     "RemoveAllLocalNotifications() -> None\nDoes nothing on this platform"},
    {"StopIOSRecordVideo", noneAny, METH_NOARGS,
     "StopIOSRecordVideo() -> None\nDoes nothing on this platform"},
    {"InitGameCenter", noneAny, METH_NOARGS,
     "InitGameCenter() -> None\nDoes nothing on this platform"},
    {"ShowAchievement", noneAny, METH_NOARGS,
     "ShowAchievement() -> None\nDoes nothing on this platform"},
    {"ResetAchievements", noneAny, METH_NOARGS,
     "ResetAchievements() -> None\nDoes nothing on this platform"},
    {"AndroidCreateShortCut", noneAny, METH_NOARGS,
     "AndroidCreateShortCut() -> None\nDoes nothing on this platform"},
    {"GetIsDevelopVersion", falseAny, METH_VARARGS,
     "GetIsDevelopVersion(*args: object) -> int\nWhether this is a development build of the app; always 0 here"},
    {"CheckHeadPhone", falseAny, METH_VARARGS,
     "CheckHeadPhone(*args: object) -> int\nWhether headphones are plugged in; always 0 here"},
    {"GetForceTouchAvailable", falseAny, METH_VARARGS,
     "GetForceTouchAvailable(*args: object) -> int\nWhether the screen senses touch pressure; always 0 here"},
    {"IsSupportGameCenter", falseAny, METH_VARARGS,
     "IsSupportGameCenter(*args: object) -> int\nAlways 0: there is no Game Center here"},
    {"IsGameCenterAuthenticated", falseAny, METH_VARARGS,
     "IsGameCenterAuthenticated(*args: object) -> int\nAlways 0: there is no Game Center here"},
    {"AndroidIsTablet", falseAny, METH_VARARGS,
     "AndroidIsTablet(*args: object) -> int\nAlways 0 on this platform"},
    stubMethod<&kTextToFalse>("CanOpenUrl",
        "CanOpenUrl(url: str) -> int\nWhether another app opens the link; always 0 here"),
    stubMethod<&kTextToFalse>("SetFileOrDirNotBackUp",
        "SetFileOrDirNotBackUp(path: str) -> int\nDoes nothing on this platform; answers 0"),
    stubMethod<&kTextToFalse>("CheckInstall",
        "CheckInstall(package: str) -> int\nWhether an app is installed; always 0 here"),
    stubMethod<&kTextToFalse>("IsPackageRunning",
        "IsPackageRunning(package: str) -> int\nWhether an app is running; always 0 here"),
    stubMethod<&kTextToFalse>("AndroidCheckHasFeature",
        "AndroidCheckHasFeature(feature: str) -> int\nAlways 0 on this platform"),
    stubMethod<&kText>("SetUniqueIdentifierURL",
        "SetUniqueIdentifierURL(url: str) -> None\nDoes nothing on this platform"),
    stubMethod<&kText>("RemoveLocalNotification",
        "RemoveLocalNotification(tag: str) -> None\nDoes nothing on this platform"),
    stubMethod<&kText>("ShowLeaderboard", "ShowLeaderboard(category: str) -> None\nDoes nothing on this platform"),
    stubMethod<&kObject>("SetFaceScanViewShowCallback",
        "SetFaceScanViewShowCallback(callback: object) -> None\nDoes nothing on this platform"),
    stubMethod<&kObject>("SetFaceScanViewCancelCallback",
        "SetFaceScanViewCancelCallback(callback: object) -> None\nDoes nothing on this platform"),
    stubMethod<&kObject>("GetServiceNames", "GetServiceNames(callback: object) -> None\nDoes nothing on this platform"),
    {"GetBundleIdentifier", emptyTextNoArgs, METH_NOARGS,
     "GetBundleIdentifier() -> str\nThe app's bundle id; always '' here"},
    {"GetAndroidId", emptyTextNoArgs, METH_NOARGS,
     "GetAndroidId() -> str\nAlways '' on this platform"},
    {"GetDeviceId", emptyTextNoArgs, METH_NOARGS,
     "GetDeviceId() -> str\nAlways '' on this platform"},
    {"GetAndroidOSVersion", emptyTextNoArgs, METH_NOARGS,
     "GetAndroidOSVersion() -> str\nAlways '' on this platform"},
    {"GetIdentifierForVendor", emptyTextNoArgs, METH_NOARGS,
     "GetIdentifierForVendor() -> str\nAlways '' on this platform"},
    {"GetIDFA", emptyTextNoArgs, METH_NOARGS,
     "GetIDFA() -> str\nAlways '' on this platform"},
    {"GetAPKSignatures", emptyTextAny, METH_VARARGS,
     "GetAPKSignatures(*args: object) -> str\nAlways '' on this platform"},
    {"GetApkMD5", emptyTextAny, METH_VARARGS,
     "GetApkMD5(*args: object) -> str\nAlways '' on this platform"},
    {"GetExternalStorageDirectory", emptyTextNoArgs, METH_NOARGS,
     "GetExternalStorageDirectory() -> str\nAlways '' on this platform"},
    {"GetExternalFilesDir", emptyTextNoArgs, METH_NOARGS,
     "GetExternalFilesDir() -> str\nAlways '' on this platform"},
    stubMethod<&kTextToEmpty>("CheckIsRunning", "CheckIsRunning(name: str) -> str\nAlways '' on this platform"),
    stubMethod<&kTextToEmpty>("GetFilesInPath", "GetFilesInPath(path: str) -> str\nAlways '' on this platform"),
    {"GetGameCenterLocalPlayerId", noneAny, METH_NOARGS,
     "GetGameCenterLocalPlayerId() -> None\nDoes nothing on this platform"},
    {"GetGameCenterLocalPlayerName", noneAny, METH_NOARGS,
     "GetGameCenterLocalPlayerName() -> None\nDoes nothing on this platform"},
    stubMethod<&kGameCenterLoad>("LoadAchievements",
        "LoadAchievements(callback: object) -> None\nNo Game Center here: calls callback(0, reason, None) at once"),
    stubMethod<&kGameCenterLoad>("LoadAchievementDescriptions",
        "LoadAchievementDescriptions(callback: object) -> None\n"
        "No Game Center here: calls callback(0, reason, None) at once"),
    stubMethod<&kGameCenterLoad>("RetrieveGameCenterFriends",
        "RetrieveGameCenterFriends(callback: object) -> None\n"
        "No Game Center here: calls callback(0, reason, None) at once"),
    stubMethod<&kFlag>("EnableFBAnalysis", "EnableFBAnalysis(on: bool) -> None\nDoes nothing on this platform"),
    stubMethod<&kSensor>("DeviceSetAccelerometerEnabled",
        "DeviceSetAccelerometerEnabled(on: bool, interval: float = -1.0) -> None\n"
        "Does nothing on this platform (no accelerometer)"),
    stubMethod<&kSensor>("DeviceSetGyroEnabled",
        "DeviceSetGyroEnabled(on: bool, interval: float = -1.0) -> None\nDoes nothing on this platform (no gyroscope)"),
    stubMethod<&kInt>("AddSystemEventListener",
        "AddSystemEventListener(event: int) -> None\nDoes nothing on this platform"),
    stubMethod<&kInt>("DeleteSystemEventListener",
        "DeleteSystemEventListener(event: int) -> None\nDoes nothing on this platform"),
    {"GetAndroidBuildInfo", noneAny, METH_NOARGS,
     "GetAndroidBuildInfo() -> None\nDoes nothing on this platform"},
    {"GetResMissListByException", noneAny, METH_NOARGS,
     "GetResMissListByException() -> None\nDoes nothing on this platform"},
    stubMethod<&kInt>("GetAndroidInfo", "GetAndroidInfo(kind: int) -> None\nDoes nothing on this platform"),
    // The texture cache's reports (nothing is cached before the renderer's cache exists).
    {"DumpTextureMemInfo", noneAny, METH_NOARGS,
     "DumpTextureMemInfo() -> None\nDoes nothing on this platform"},
    {"PrintCachedTextures", noneAny, METH_NOARGS,
     "PrintCachedTextures() -> None\nDoes nothing on this platform"},
    // Purchases, game centre, location, photos, video, sharing, device.
    stubMethod<&kGooglePlayQuery>("GooglePlayQuery",
        "GooglePlayQuery(callback: object, skus: list[str]) -> None\n"
        "No store here: calls callback(0, 'not support') at once"),
    stubMethod<&kGooglePlayConsume>("GooglePlayConsume",
        "GooglePlayConsume(callback: object, purchases: list[(str, str)]) -> None\n"
        "No store here: calls callback(0, 'not support') at once"),
    stubMethod<&kCallbackAndList>("GetSkuDetails",
        "GetSkuDetails(callback: object, skus: list[str]) -> None\n"
        "No store here: calls callback(0, 'not support') at once"),
    stubMethod<&kAdvertisingId>("GetAdvertisingId",
        "GetAdvertisingId(callback: object) -> None\nNo advertising id here: calls callback(0, 'not support') at once"),
    stubMethod<&kInitPurchaseManager>("InitPurchaseManager",
        "InitPurchaseManager(kind: int, text1: str, text2: str, text3: str, text4: str, callback: object) -> None\n"
        "Does nothing on this platform"),
    stubMethod<&kGetProductList>("GetProductList",
        "GetProductList(callback: object, products: list[str]) -> None\nDoes nothing on this platform"),
    stubMethod<&kGetOrderId>("GetOrderID",
        "GetOrderID(product: str, callback: object) -> None\nDoes nothing on this platform"),
    stubMethod<&kPayForProduct>("PayForProduct",
        "PayForProduct(product: str, text1: str, text2: str) -> None\nDoes nothing on this platform"),
    {"GetAllUndonePayInfo", noneAny, METH_NOARGS,
     "GetAllUndonePayInfo() -> None\nDoes nothing on this platform"},
    stubMethod<&kAuthenticate>("AuthenticateLocalUser",
        "AuthenticateLocalUser(callback: object, canLogin: bool = True) -> None\n"
        "No Game Center here: calls callback(0, reason) at once"),
    stubMethod<&kAuthenticateChange>("RegisterAuthenticateChangeNotification",
        "RegisterAuthenticateChangeNotification(callback: object) -> None\n"
        "No Game Center here: calls callback() at once"),
    stubMethod<&kSubmitAchievement>("SubmitAchievement",
        "SubmitAchievement(identifier: str, percent: float, callback: object, showBanner: bool = False) -> None\n"
        "No Game Center here: calls callback(0, identifier, reason) at once"),
    stubMethod<&kSubmitScore>("SubmitScore",
        "SubmitScore(category: str, score: int, callback: object) -> None\n"
        "No Game Center here: calls callback(0, reason) at once"),
    stubMethod<&kLoadPlayerData>("LoadGameCenterPlayerData",
        "LoadGameCenterPlayerData(players: list[str], callback: object) -> None\n"
        "No Game Center here: calls callback(0, reason, None) at once"),
    stubMethod<&kLoadPlayerImage>("LoadGameCenterPlayerImage",
        "LoadGameCenterPlayerImage(player: str, callback: object, text: str) -> None\n"
        "No Game Center here: calls callback(None, player, reason) at once"),
    stubMethod<&kTopRangeScores>("RetrieveTopRangePlayerScores",
        "RetrieveTopRangePlayerScores(first: int, count: int, category: str, timeScope: int, playerScope: int, callback: object) -> None\n"
        "No Game Center here: calls callback(0, None, None) at once"),
    stubMethod<&kRequestGpsPermission>("RequestGPSPermission",
        "RequestGPSPermission(callback: object, flag: bool) -> None\n"
        "No location service here: calls callback with its answer at once"),
    {"IsGPSEnabled", isGpsEnabled, METH_NOARGS,
     "IsGPSEnabled() -> int\nWhether location services are on; always 0 here"},
    stubMethod<&kStartUpdateLocations>("StartUpdateLocations",
        "StartUpdateLocations(kind: int, callback: object, accuracyType: int = 3, distanceFilter: float = 100.0, minTime: float = 10.0) -> None\n"
        "No location service here: calls callback with a not-supported answer at once"),
    {"StopUpdateLocations", stopUpdateLocations, METH_NOARGS,
     "StopUpdateLocations() -> None\nDoes nothing on this platform"},
    stubMethod<&kRegisterPush>("RegisterPushNotification",
        "RegisterPushNotification(callback: object = None, keyInfo: object = None, enableTestMode: bool = False) -> None\n"
        "Does nothing on this platform"),
    stubMethod<&kAddLocalNotification>("AddLocalNotification",
        "AddLocalNotification(delay: int, repeat: int, text: str, useSound: bool = True, soundPath: str = '', tag: str = 'default', title: str = '', subtitle: str = '', attachment: str = '', userInfo: str = '') -> None\n"
        "Does nothing on this platform"),
    stubMethod<&kFetchLastPhoto>("FetchLastPhoto",
        "FetchLastPhoto(callback: object, saveTexFilePath: str = '', width: float = 0, height: float = 0, isStrech: bool = False) -> None\n"
        "Does nothing on this platform (the callback is kept, never called)"),
    stubMethod<&kImageFromLibrary>("GetImageFromPhotoLibrary",
        "GetImageFromPhotoLibrary(callback: object, savePath: str, width: float = 0, height: float = 0, isStrech: bool = False, isEdit: bool = False, sourceType: int = 0, quality: int = 75) -> None\n"
        "No photo library here: calls callback(None, '') at once"),
    stubMethod<&kMultiImagesFromLibrary>("GetMultiImagesFromPhotoLibrary",
        "GetMultiImagesFromPhotoLibrary(callback: object, savePath: str, count: int, width: float = 0, height: float = 0, isStrech: bool = False, format: int = 3, quality: int = 75) -> None\n"
        "No photo library here: calls callback([], reason) at once"),
    stubMethod<&kVideoFromLibrary>("GetVideoFromPhotoLibrary",
        "GetVideoFromPhotoLibrary(callback: object, savePath: str, isEdit: bool = False, maxDuration: float = 15.0, sourceType: int = 0, quality: int = 0) -> None\n"
        "Does nothing on this platform (the callback is kept, never called)"),
    stubMethod<&kSaveImageToLibrary>("SaveImageToPhotoLibrary",
        "SaveImageToPhotoLibrary(path: str, callback: object, noCopy: bool = False) -> None\n"
        "No photo library here: calls callback(0, reason) at once"),
    stubMethod<&kSaveVideoToLibrary>("SaveVideoToPhotoLibrary",
        "SaveVideoToPhotoLibrary(path: str, callback: object) -> None\n"
        "No photo library here: calls callback(0, reason) at once"),
    {"RequestPhotoPermission", requestPhotoPermission, METH_VARARGS,
     "RequestPhotoPermission(callback: object) -> None\nDoes nothing on this platform"},
    stubMethod<&kOpenFaceScanView>("OpenFaceScanView",
        "OpenFaceScanView(callback: object) -> None\nNo face scan here: calls callback(0, reason) at once"),
    stubMethod<&kShareActivity>("OpenIOSShareActivity",
        "OpenIOSShareActivity(title: str = '', imagePath: str = '', url: str = '', excludeList: list[str] = None, callback: object = None) -> None\n"
        "No share sheet here: calls callback('', 0, reason) at once"),
    stubMethod<&kRepostWeibo>("RepostSinaWeibo",
        "RepostSinaWeibo(text: str, imagePath: str, url: str, callback: object, appKey: str = '') -> None\n"
        "Not available here: calls callback(0, reason) at once"),
    stubMethod<&kStartRecordVideo>("StartRecordVideo",
        "StartRecordVideo(path: str, frameRate: int = 30, bitsPerSecond: float = 1.0, isLowRes: bool = True, saveAlbum: bool = True, callback: object = None, stopCallback: object = None, recordAudio: bool = True, useFmod: bool = False, audioEncoder: bool = True) -> int\n"
        "No screen recording here: answers 0 (StopRecordVideo calls stopCallback)"),
    {"StopRecordVideo", stopRecordVideo, METH_NOARGS,
     "StopRecordVideo() -> None\nCalls the stopCallback StartRecordVideo was given, once"},
    stubMethod<&kStartIosRecordVideo>("StartIOSRecordVideo",
        "StartIOSRecordVideo(callback: object, stopCallback: object, recordAudio: bool) -> None\n"
        "Does nothing on this platform"),
    stubMethod<&kText>("GetVideoInfo", "GetVideoInfo(path: str) -> None\nDoes nothing on this platform"),
    stubMethod<&kCreateVideoThumbnail>("CreateVideoThumbnail",
        "CreateVideoThumbnail(path: str, kind: int, saveThumbPath: str = '', time: float = 0.5, width: float = 0, height: float = 0) -> None\n"
        "Does nothing on this platform"),
    stubMethod<&kCompressVideo>("CompressVideo",
        "CompressVideo(callback: object, path: str, outPath: str, quality: int) -> None\n"
        "Does nothing on this platform (the callback is kept, never called)"),
    stubMethod<&kCreateLiveWallpaper>("CreateLiveWallpaper",
        "CreateLiveWallpaper(callback: object, path: str, debug: bool = False) -> None\n"
        "Does nothing on this platform (the callback is kept, never called)"),
    stubMethod<&kExecShellCommand>("ExecShellCommand",
        "ExecShellCommand(command: str, callback: object) -> None\nDoes nothing on this platform"),
    stubMethod<&kDeviceVibrate>("DeviceVibrate",
        "DeviceVibrate(duration: float = 0.4) -> None\nDoes nothing on this platform"),
    stubMethod<&kFloat>("SetScreenBrightness",
        "SetScreenBrightness(brightness: float) -> None\nDoes nothing on this platform"),
    stubMethod<&kSetScreenOrientation>("SetScreenOrientation",
        "SetScreenOrientation(orientation: int, isLockScreenRotation: bool = True) -> None\n"
        "Does nothing on this platform"),
    {"GetDeviceVolume", zeroFloat, METH_NOARGS,
     "GetDeviceVolume() -> float\nThe device volume; always 0.0 here"},
    {"SetDeviceVolume", noneAny, METH_VARARGS,
     "SetDeviceVolume(*args: object) -> None\nDoes nothing on this platform"},
    stubMethod<&kOpenDeviceSetting>("OpenDeviceSetting",
        "OpenDeviceSetting(page: int, pyCallback: object = None) -> None\nDoes nothing on this platform"),
    {"GetIsIpad", zeroAny, METH_NOARGS,
     "GetIsIpad() -> int\nAlways 0 on this platform"},
    {"GetIsIphone5", zeroAny, METH_NOARGS,
     "GetIsIphone5() -> int\nAlways 0 on this platform"},
    {"GetInfoPlistDict", emptyDictionary, METH_NOARGS,
     "GetInfoPlistDict() -> dict\nAlways an empty dict on this platform"},
    stubMethod<&kTextToFalse>("HasClassName", "HasClassName(name: str) -> int\nAlways 0 on this platform"),
    stubMethod<&kIntToEmpty>("GetTelephonyInfo", "GetTelephonyInfo(kind: int) -> str\nAlways '' on this platform"),
    stubMethod<&kTextToEmpty>("GetSpecificSDKVersion",
        "GetSpecificSDKVersion(name: str) -> str\nAlways '' on this platform"),
    stubMethod<&kText>("OpenApk", "OpenApk(path: str) -> None\nDoes nothing on this platform"),
    stubMethod<&kText>("InstallApk", "InstallApk(path: str) -> None\nDoes nothing on this platform"),
    stubMethod<&kFlag>("SetAndroidUseAssetFiles",
        "SetAndroidUseAssetFiles(on: bool) -> None\nDoes nothing on this platform"),
    stubMethod<&kJumpToApp>("JumpToApp",
        "JumpToApp(package: str, url: str, componentName: str = '', callback: object = None) -> None\n"
        "Does nothing on this platform"),
    stubMethod<&kEnableIdleSleep>("EnableIdleSleep",
        "EnableIdleSleep(on: bool) -> int\nDoes nothing on this platform; answers 1 when on is False"),
    stubMethod<&kAddAdvanceSpriteConfig>("AddAdvanceSpriteConfig",
        "AddAdvanceSpriteConfig(name: str, preload: bool) -> None\n"
        "Loads an advance-sprite configuration file into the cache (preload: its sprite sheets' frames too)"),
    stubMethod<&kRemoveAdvanceSpriteConfig>("RemoveAdvanceSpriteConfig",
        "RemoveAdvanceSpriteConfig(name: str) -> None\nDrops an advance-sprite configuration from the cache"),
    {"ClearAllAdvanceSpriteConfigs", clearAllAdvanceSpriteConfigs, METH_NOARGS,
     "ClearAllAdvanceSpriteConfigs() -> None\nDrops every advance-sprite configuration from the cache"},
    stubMethod<&kPreloadAdvanceSprite>("PreloadAdvanceSpriteAsync",
        "PreloadAdvanceSpriteAsync(name: str, callback: object, value: int) -> None\n"
        "Loads an advance-sprite configuration in the background, then calls the callback"),
    stubMethod<&kSetLabelStateCallBack>("SetLabelStateCallBack",
        "SetLabelStateCallBack(callback: object) -> None\n"
        "Calls the callback as labels are made (replaces the earlier one)"),
    {"ClearLabelStateCallBack", clearLabelStateCallBack, METH_NOARGS,
     "ClearLabelStateCallBack() -> None\nDrops the callback SetLabelStateCallBack set"},
    stubMethod<&kChineseUseFontSTXIHEI>("ChineseUseFontSTXIHEI",
        "ChineseUseFontSTXIHEI(on: bool) -> None\nWhether Chinese text is drawn with the STXIHEI font"),
    stubMethod<&kGetTextSize>("GetTextSize",
        "GetTextSize(text: str, fontName: str, fontSize: int) -> (float, float)\n"
        "The (width, height) the text takes in the font (names found in SetFontNameMap are replaced)"),
    // QR codes.
    stubMethod<&kParseQrTexture>("ParseQRTexture",
        "ParseQRTexture(texture: CTexture2D, pixelFormat: int = 2) -> str | None\n"
        "No QR reader here: '' for a texture, None for None or a released one"),
    stubMethod<&kOpenQrScanView>("OpenQRScanView",
        "OpenQRScanView(callback: object, title: str = '') -> None\n"
        "No QR scanner here: calls callback(0, reason) at once"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
