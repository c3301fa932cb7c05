// C_sys: files and search paths, the resource file layer and packs, FLS packs and zip
// archives, text conversions, DES and URL encoding, the keyword search and user data.
#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "files/FileLayer.h"
#include "files/FileUtils.h"
#include "files/IOInformation.h"
#include "files/cpak/VerifyIndex.h"
#include "files/fls/FlsExports.h"
#include "files/pack/PackCombine.h"
#include "files/pack/PackManager.h"
#include "files/pack/PackReader.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "script/StackTrace.h"
#include "script/sys/KeyFind.h"
#include "utils/UrlText.h"
#include "script/sys/SearchPath.h"
#include "script/sys/SysSettings.h"
#include "script/sys/SysSupport.h"
#include "script/sys/UserDataStore.h"
#include "utils/Big5Convert.h"
#include "utils/ChineseConvert.h"
#include "utils/DesText.h"
#include "utils/EncodingUtf8.h"
#include "utils/GbkConvert.h"
#include "utils/HexText.h"
#include "utils/UTF8String.h"
#include "utils/ZipExtract.h"

namespace engine::Python::sys {
namespace {

FileUtils* files() { return FileUtils::getInstance(); }

// The length goes in separately, so zero bytes inside the data survive. utf8ToUnicode depends on
// this: the letter A becomes the bytes 41 00 00 00, and a result measured up to its first zero
// byte would keep just one of them.
PyObject* bytesResult(const std::string& bytes)
{
    return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

// A converted text ends at its first zero byte.
std::string cutAtZero(std::string text)
{
    // strnlen stops at the size, so a text without a zero byte keeps its whole length; one of 6
    // bytes with a zero at index 4 is cut to 4.
    text.resize(strnlen(text.data(), text.size()));
    return text;
}

// FileExist and FileExistInPak: one name, never found when empty.
template <bool (FileUtils::*Exists)(const std::string&)>
PyObject* fileExists(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name))
        return nullptr;
    // The test for an empty name short-circuits, so the FileUtils query is not run for ''. Exists
    // is fixed by the template argument, which gives each query its own plain function for the
    // method table.
    return flagResult(*name && (files()->*Exists)(name));
}

PyObject* loadFile(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name))
        return nullptr;
    // getInstance is called only once hasInstance has said yes, so a file can be loaded before the
    // Director exists; the read is then simply not recorded.
    Director* director = Director::hasInstance() ? Director::getInstance() : nullptr;
    // A read is recorded by this call only when the frame-time check is on and no recording is
    // already running. If one is, clearing the flag here would cut that outer recording short.
    bool record = director && director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (record)
        director->setRecordingIOTask(true);
    Data data = files()->getDataFromFile(name);
    // The flag is cleared before the message is appended, and both happen before the null test
    // below, so an attempt to load a missing file is recorded too.
    if (record) {
        director->setRecordingIOTask(false);
        director->appendIOTaskMsg(std::string("Py_LoadFile:") + name + "\n");
    }
    if (data.isNull())
        Py_RETURN_NONE;
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data.getBytes()),
                                     static_cast<Py_ssize_t>(data.getSize()));
}

PyObject* addWorkPath(PyObject*, PyObject* args)
{
    const char* given = nullptr;
    if (!PyArg_ParseTuple(args, "s", &given))
        return nullptr;
    std::string root = files()->getResourceRootPath();
    std::string path = normalizedSearchPath(root, given);
    std::vector<std::string> paths = files()->getSearchPaths();
    // Every entry naming the same folder goes, whatever its spelling, so the insertion below
    // leaves the folder in the list once. With the root /r, the argument ./patch normalises to
    // /r/patch/; an entry stored as patch normalises to the same text and is erased, and /r/patch/
    // is put in front. The other entries keep their order and their own spelling.
    std::erase_if(paths, [&](const std::string& entry) { return normalizedSearchPath(root, entry) == path; });
    paths.insert(paths.begin(), path);
    files()->setSearchPaths(paths);
    Py_RETURN_NONE;
}

// Entries are compared in their normalised form, so "patch", "./patch/" and the full path
// name the same entry.
PyObject* removeWorkPath(PyObject*, PyObject* args)
{
    const char* given = nullptr;
    if (!PyArg_ParseTuple(args, "s", &given))
        return nullptr;
    std::string root = files()->getResourceRootPath();
    std::string path = normalizedSearchPath(root, given);
    // The entry is removed by its stored spelling, because that is the text the list holds. The
    // loop must stop straight after removeSearchPath, as the list it walks may be the one just
    // changed. One call therefore removes the first matching entry at most, and a folder that is
    // not listed is no error.
    for (const std::string& entry : files()->getSearchPaths()) {
        if (normalizedSearchPath(root, entry) == path) {
            files()->removeSearchPath(entry);
            break;
        }
    }
    Py_RETURN_NONE;
}

PyObject* setDefaultTxtExt(PyObject*, PyObject* args)
{
    const char* extension = nullptr;
    if (!PyArg_ParseTuple(args, "s", &extension))
        return nullptr;
    setDefaultTextureExtension(extension);
    Py_RETURN_NONE;
}

PyObject* getDefaultTxtExt(PyObject*, PyObject*) { return textResult(defaultTextureExtension()); }

PyObject* loadPackageFiles(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name))
        return nullptr;
    return PyLong_FromLong(CCf_LoadPackageFiles(files()->fullPathForFilename(name).c_str(), "paks"));
}

PyObject* loadIndexVerifyFile(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name))
        return nullptr;
    return flagResult(CCf_LoadIndexVerifyFile(files()->fullPathForFilename(name)));
}

PyObject* loadIndexVerifyFileList(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name))
        return nullptr;
    return flagResult(CCf_LoadIndexVerifyFileList(files()->fullPathForFilename(name)));
}

PyObject* startVerifyIndexInfo(PyObject*, PyObject* args, PyObject* kwargs)
{
    // The empty first keyword makes the callback positional-only, while the other two can be given
    // by name. The parser writes only to variables whose arguments were given, so the defaults
    // below stay in place for the rest.
    static const char* keywords[] = {"", "shouldClear", "checkThreshold", nullptr};
    PyObject* callback = nullptr;
    unsigned char shouldClear = 1;
    unsigned int threshold = 10;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|BI", const_cast<char**>(keywords), &callback, &shouldClear,
                                     &threshold))
        return nullptr;
    VerifyRequest request;
    request.shouldClear = shouldClear != 0;
    // 0 stands for the default here: a threshold of 0 becomes 10.
    request.checkThreshold = threshold == 0 ? 10 : static_cast<int>(threshold);
    // Something not callable, such as None, is accepted and leaves the request without a callback;
    // the verification is started all the same.
    if (PyCallable_Check(callback)) {
        // The lambda owns a share of the callable, because the borrowed argument may be gone by
        // the time the verification reports. The reference lasts as long as the request's
        // callback, or a copy of it, exists.
        std::shared_ptr<PyObject> held = shareCallback(callback);
        request.callback = [held](const std::vector<std::string>& messages) {
            PyRef list = PyRef::steal(PyList_New(0));
            for (const std::string& message : messages) {
                // A message that cannot be turned into a text is left out of the list instead of
                // cancelling the report.
                PyRef text = PyRef::steal(textResult(message));
                if (list && text)
                    PyList_Append(list.get(), text.get());
            }
            if (list)
                callAtOnce(held.get(), "(O)", list.get());
            else
                Debug::printPythonError();
        };
    }
    return flagResult(StartVerifyIndexInfo(std::move(request)));
}

PyObject* combinePak(PyObject*, PyObject* args)
{
    const char *destination = nullptr, *addition = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &destination, &addition))
        return nullptr;
    engine::log("CombinePak begin! dest:%s; add:%s", destination, addition);
    std::string destinationPath = files()->fullPathForFilename(destination);
    std::string additionPath = files()->fullPathForFilename(addition);
    int result = 0;
    // CCf_EndCombinePak is paired with a successful begin and runs whatever the merge answered.
    // When the begin is refused, neither the merge nor the end runs and the result stays 0.
    if (CCf_BeginCombinePak()) {
        result = CCf_CombinePak(destinationPath.c_str(), additionPath.c_str());
        CCf_EndCombinePak();
    }
    engine::log("CombinePak end!");
    return PyLong_FromLong(result);
}

PyObject* combineCpak(PyObject*, PyObject* args)
{
    const char *destination = nullptr, *addition = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &destination, &addition))
        return nullptr;
    std::string destinationPath = files()->fullPathForFilename(destination);
    std::string additionPath = files()->fullPathForFilename(addition);
    return PyLong_FromLong(CCf_CombineCpak(destinationPath.c_str(), additionPath.c_str()));
}

PyObject* combineEnginePatch(PyObject*, PyObject* args)
{
    PyObject* callback = nullptr;
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "Os", &callback, &name))
        return nullptr;
    files()->fullPathForFilename(name);
    Py_RETURN_NONE;
}

PyObject* getIOInformation(PyObject*, PyObject*)
{
    std::vector<IOInformationEntry> entries = TakeIOInformation();
    PyRef list = PyRef::steal(PyList_New(0));
    for (const IOInformationEntry& entry : entries) {
        PyRef item = PyRef::steal(Py_BuildValue("(s#s#i)", entry.threadLabel.data(),
                                                static_cast<Py_ssize_t>(entry.threadLabel.size()), entry.name.data(),
                                                static_cast<Py_ssize_t>(entry.name.size()), entry.milliseconds));
        if (!list || !item || PyList_Append(list.get(), item.get()) != 0)
            return nullptr;
    }
    // With no entries the loop never tests list, but a failed PyList_New still reaches the caller:
    // release() then hands on nullptr with the error set.
    return list.release();
}

PyObject* recordIOInformation(PyObject*, PyObject* args)
{
    long on = 0;
    if (!PyArg_ParseTuple(args, "l", &on))
        return nullptr;
    SetIORecordEnabled(on != 0);
    Py_RETURN_NONE;
}

PyObject* zip2Fls(PyObject*, PyObject* args)
{
    const char *zip = nullptr, *fls = nullptr;
    // The z format turns None into a null pointer instead of raising, and both pointers go to the
    // converter as they are, so it decides what a null means.
    if (!PyArg_ParseTuple(args, "zz", &zip, &fls))
        return nullptr;
    return PyLong_FromLong(FlsZip2FlsExport(zip, fls));
}

PyObject* mergeFlsFile(PyObject*, PyObject* args)
{
    const char *base = nullptr, *addition = nullptr, *output = nullptr;
    if (!PyArg_ParseTuple(args, "zzz", &base, &addition, &output))
        return nullptr;
    return PyLong_FromLong(FlsMergeExport(base, addition, output));
}

// The zip path and folder must be texts (None has no path to extract from or into).
bool unzipPaths(const char* zip, const char* folder, const char* method)
{
    if (zip && folder)
        return true;
    // Python expects an error to be set whenever a function returns nullptr. failure sets it here,
    // and the callers turn the false answer into nullptr.
    failure(method, "the zip file and the target folder must be texts, not None");
    return false;
}

// One line for an extraction that failed: the archive, the reason and the script's stack.
void logUnzipFailure(const char* method, const std::string& zip, const Engine::CUnzipper& unzipper,
                     const std::string& stack)
{
    logError("ERROR: %s: %s: %s, py stack:\n: %s", method, zip.c_str(), unzipper.failure().c_str(), stack.c_str());
}

PyObject* unZipFile(PyObject*, PyObject* args)
{
    const char *zip = nullptr, *folder = nullptr;
    unsigned char overwrite = 0;
    // The path check stands behind the || so that it runs only after a successful parse; after a
    // failed one an error is already set and must not be replaced by the message about None.
    if (!PyArg_ParseTuple(args, "zzB", &zip, &folder, &overwrite) || !unzipPaths(zip, folder, "UnZipFile"))
        return nullptr;
    Engine::CUnzipper unzipper;
    // Unzip is tried only on an archive that opened. Both steps leave their reason in the same
    // unzipper, so it has to live until logUnzipFailure has read it.
    const bool extracted = unzipper.Open(zip) && unzipper.Unzip(folder, overwrite != 0);
    if (!extracted) logUnzipFailure("UnZipFile", zip, unzipper, GetCurStackTrace());
    return flagResult(extracted);
}

PyObject* unZipFileAsync(PyObject*, PyObject* args)
{
    const char *zip = nullptr, *folder = nullptr;
    unsigned char overwrite = 0;
    PyObject *finish = nullptr, *progress = nullptr;
    if (!PyArg_ParseTuple(args, "zzBOO", &zip, &folder, &overwrite, &finish, &progress) ||
        !unzipPaths(zip, folder, "UnZipFileAsync"))
        return nullptr;
    // The callbacks are stored under fixed names rather than captured, so the worker thread never
    // touches a Python reference; takeCallback fetches them back on the game thread. They are kept
    // before the thread starts, or a quick failure could look for them too early.
    keepCallback("g_UnzipCallBack", finish);
    keepCallback("g_UnzipProgressCallBack", progress);
    // The stack is the caller's: by the time the thread ends the script has moved on.
    std::thread([zipPath = std::string(zip), target = std::string(folder), overwrite, stack = GetCurStackTrace()] {
        // The paths were copied into the closure, because zip and folder point into the Python
        // arguments, which may be freed once the function returns. The unzipper is created and
        // used on this thread alone.
        Engine::CUnzipper unzipper;
        bool ok = false;
        std::string text;
        if (!unzipper.Open(zipPath)) {
            text = "Open file failed!:" + zipPath;
        } else {
            ok = unzipper.Unzip(target, overwrite != 0);
            text = ok ? "success" : unzipper.lastError();
        }
        // Logged before the callback is queued, because unzipper ends with this thread and the
        // queued lambda carries nothing but ok and text.
        if (!ok) logUnzipFailure("UnZipFileAsync", zipPath, unzipper, stack);
        // The script's callback has to run on the game thread. The lambda holds its two values by
        // copy, since the worker may have ended by the time it runs.
        runOnGameThread([ok, text] {
            PyObject* callback = takeCallback("g_UnzipCallBack");
            // The progress callback is taken just to give its reference back: PyRef releases it at
            // the end of the lambda. Leaving it in place would keep the callable alive after the
            // extraction.
            PyRef progressCallback = PyRef::steal(takeCallback("g_UnzipProgressCallBack"));
            // The reference taken keeps the callable alive during callAtOnce and is released by
            // hand afterwards. With a null there is nobody to tell, and the outcome is dropped.
            if (callback) {
                callAtOnce(callback, "(Bs)", ok ? 1 : 0, text.c_str());
                Py_DECREF(callback);
            }
        });
    }).detach();
    Py_RETURN_NONE;
}

PyObject* convertedText(PyObject* args, std::string (*convert)(std::string_view), bool toBytes)
{
    const char* text = nullptr;
    Py_ssize_t length = 0;
    if (!PyArg_ParseTuple(args, "s#", &text, &length))
        return nullptr;
    // An empty input skips the converter, and its result is empty too. Zero bytes inside the input
    // do reach the converter, since s# supplies the length; the cut is made on the output.
    std::string converted = length == 0 ? std::string() : cutAtZero(convert(std::string_view(text, length)));
    // GBK and BIG5 results leave as bytes, because their byte sequences are generally not valid
    // UTF-8 and could not become a str unchanged.
    return toBytes ? bytesResult(converted) : textResult(converted);
}

PyObject* utf8ToGbk(PyObject*, PyObject* args) { return convertedText(args, ConvertUTF8ToGBK, true); }
PyObject* gbkToUtf8(PyObject*, PyObject* args) { return convertedText(args, ConvertGBKToUTF8, false); }
PyObject* big5ToUtf8(PyObject*, PyObject* args) { return convertedText(args, ConvertBIG5ToUTF8, false); }
PyObject* utf8ToBig5(PyObject*, PyObject* args) { return convertedText(args, ConvertUTF8ToBIG5, true); }

PyObject* utf8ToUnicode(PyObject*, PyObject* args)
{
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "s", &text))
        return nullptr;
    UTF8String split(text, true);
    std::string out;
    for (const std::string& character : split.characters()) {
        uint32_t codePoint = 0;
        // A return of 0 means the character could not be decoded. The code point is then set back
        // to 0, so the character still takes four bytes (all zero) in the output and the later
        // ones keep their positions.
        if (DecodeUTF8Char(reinterpret_cast<const unsigned char*>(character.data()),
                           static_cast<int>(character.size()), &codePoint) == 0)
            codePoint = 0;
        // The lowest byte goes out first: U+4E2D gives 2D 4E 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((codePoint >> shift) & 0xFF);
    }
    return bytesResult(out);
}

PyObject* unicodeToUtf8(PyObject*, PyObject* args)
{
    const char* bytes = nullptr;
    Py_ssize_t length = 0;
    if (!PyArg_ParseTuple(args, "s#", &bytes, &length))
        return nullptr;
    std::string out;
    // Only whole groups of four bytes are read: with a length of 10 the groups start at 0 and 4,
    // and the last two bytes are ignored.
    for (Py_ssize_t i = 0; i + 4 <= length; i += 4) {
        uint32_t codePoint = 0;
        // The reverse of the shifts in utf8ToUnicode: the bytes 2D 4E 00 00 give 0x2D | (0x4E <<
        // 8) = 0x4E2D. The cast to unsigned char comes first because a char may be signed, and a
        // byte of 0x80 or more would then spread ones over the upper bits.
        for (int b = 0; b < 4; ++b)
            codePoint |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
        unsigned char encoded[6];
        int n = EncodeUTF8Char(static_cast<int32_t>(codePoint), encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
    }
    return textResult(out);
}

// The result keeps the input's form: UTF-8 as str, GBK as bytes.
PyObject* chineseResult(const std::string& text, bool isUtf8)
{
    return isUtf8 ? textResult(cutAtZero(text)) : bytesResult(cutAtZero(text));
}

PyObject* simpl2Trad(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "isUtf8", nullptr};
    const char* text = nullptr;
    Py_ssize_t length = 0;
    unsigned char isUtf8 = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s#|B", const_cast<char**>(keywords), &text, &length, &isUtf8))
        return nullptr;
    // The conversion rewrites its string in place, so it works on a copy; the buffer behind text
    // belongs to the Python argument and must not change.
    std::string converted(text, static_cast<size_t>(length));
    Simpl2TradInPlace(converted, isUtf8 != 0);
    return chineseResult(converted, isUtf8 != 0);
}

PyObject* trad2Simpl(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "option", "isUtf8", nullptr};
    const char* text = nullptr;
    Py_ssize_t length = 0;
    unsigned char option = 8, isUtf8 = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s#|BB", const_cast<char**>(keywords), &text, &length, &option,
                                     &isUtf8))
        return nullptr;
    std::string converted(text, static_cast<size_t>(length));
    int answer = Trad2SimplInPlace(converted, option, isUtf8 != 0);
    PyRef result = PyRef::steal(chineseResult(converted, isUtf8 != 0));
    // The O format makes Py_BuildValue take a reference of its own, so result can release its one
    // afterwards. When chineseResult fails, nullptr goes back with the error it set.
    return result ? Py_BuildValue("(Oi)", result.get(), answer) : nullptr;
}

PyObject* addTrad2SimplDict(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "isUtf8", "flush", nullptr};
    PyObject* list = nullptr;
    unsigned char isUtf8 = 0, flush = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|BB", const_cast<char**>(keywords), &list, &isUtf8, &flush))
        return nullptr;
    // A wrong argument type is printed and answered with 0 instead of raised, so the script runs
    // on after the call.
    if (!PyList_Check(list)) {
        failure("AddTrad2SimplDict", "expected a list");
        Debug::printPythonError();
        return flagResult(false);
    }
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::vector<uint32_t> codes;
    bool ok = true;
    // The loop ends at the first bad entry. For GBK the list [1, 'x', 3] puts 1 into codes, fails
    // at 'x' and never reaches 3; the 1 is still handed to the dictionary and the answer is 0. An
    // empty list gets to the dictionary call as well, so flush is passed on even without entries.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list) && ok; ++i) {
        PyObject* item = PyList_GET_ITEM(list, i);
        unsigned int first = 0, second = 0;
        // UTF-8 entries are tuples of two numbers, parsed like an argument list; GBK entries are
        // single ints. Neither way checks for overflow: the low 32 bits are kept.
        ok = isUtf8 ? PyArg_ParseTuple(item, "II", &first, &second) != 0
                    : (PyLong_Check(item) && ((codes.push_back(static_cast<uint32_t>(PyLong_AsUnsignedLongMask(item)))),
                                              !PyErr_Occurred()));
        if (ok && isUtf8)
            pairs.emplace_back(first, second);
        // A failed tuple parse has set its own error, which is kept. An entry that is no int sets
        // none, so one is supplied here for the print below.
        if (!ok && !PyErr_Occurred())
            failure("AddTrad2SimplDict", "an entry is not an int");
    }
    // The entries read before a bad one are added.
    if (isUtf8)
        AddTrad2SimplDictEntriesUtf8(pairs, flush != 0);
    else
        AddTrad2SimplDictEntriesGbk(codes, flush != 0);
    if (!ok)
        Debug::printPythonError();
    return flagResult(ok);
}

// DES takes a key of exactly 8 bytes: any other answers '' and names the script line that gave it.
bool desKeyFits(const char* call, const char* key)
{
    // Bytes count, not characters: a key of three Chinese characters, at three UTF-8 bytes each,
    // has 9 and is turned down.
    const std::size_t length = std::strlen(key);
    if (length == 8) return true;
    logError("ERROR:%s: a key of %zu bytes, expected 8, py stack:\n: %s", call, length, GetCurStackTrace().c_str());
    return false;
}

PyObject* strDesEncrypt(PyObject*, PyObject* args)
{
    const char *key = nullptr, *text = nullptr;
    Py_ssize_t length = 0;
    if (!PyArg_ParseTuple(args, "ss#", &key, &text, &length))
        return nullptr;
    std::string hex;
    // The order around the || matters: the key is checked first, so DesEncryptToHex runs only with
    // a key of 8 bytes. Whichever part fails, hex is cleared, so that no partial output reaches
    // the script.
    if (!desKeyFits("StrDesEncrypt", key) || DesEncryptToHex(std::string_view(text, length), hex, key, "") != 0)
        hex.clear();
    return textResult(hex);
}

PyObject* strDesDecrypt(PyObject*, PyObject* args)
{
    const char *key = nullptr, *hex = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &key, &hex))
        return nullptr;
    std::string bytes, plain;
    // The steps run from left to right and stop at the first failure: key length, hexadecimal
    // decoding into bytes, decryption of those bytes. A failure of the last two gives '' without a
    // log line from this function.
    if (!desKeyFits("StrDesDecrypt", key) || !HexToBytes(hex, bytes) ||
        DesDecryptBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), plain, key, "") != 0)
        plain.clear();
    return textResult(plain);
}

PyObject* strUrlEncode(PyObject*, PyObject* args)
{
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "s", &text))
        return nullptr;
    return textResult(GlobalFunc::StrURLEncode(text));
}

PyObject* keyFindFunction(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "", "distance", nullptr};
    const char* text = nullptr;
    PyObject* keyList = nullptr;
    int distance = 5;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "sO|i", const_cast<char**>(keywords), &text, &keyList, &distance))
        return nullptr;
    if (!PyList_Check(keyList))
        return failure("KeyFind", "expected a list of keys");
    std::vector<std::string> keys;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(keyList); ++i) {
        PyObject* item = PyList_GET_ITEM(keyList, i);
        // An item that is not a str is passed over without an error, so ['a', 3, 'b'] searches for
        // a and then b. A str that has no UTF-8 form, such as a lone surrogate, leaves an error
        // set and ends the call with it. If no keys remain, keyFind answers -1.
        if (const char* key = PyUnicode_Check(item) ? PyUnicode_AsUTF8(item) : nullptr)
            keys.emplace_back(key);
        else if (PyErr_Occurred())
            return nullptr;
    }
    return PyLong_FromLong(keyFind(text, keys, distance));
}

PyObject* saveUserData(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "", "coreData", "toSharedPreferences", nullptr};
    const char *key = nullptr, *value = nullptr;
    unsigned char coreData = 0, shared = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "ss|BB", const_cast<char**>(keywords), &key, &value, &coreData,
                                     &shared))
        return nullptr;
    userDataStore().save(key, value);
    Py_RETURN_NONE;
}

PyObject* loadUserData(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "coreData", nullptr};
    const char* key = nullptr;
    unsigned char coreData = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|B", const_cast<char**>(keywords), &key, &coreData))
        return nullptr;
    return textResult(userDataStore().load(key));
}

PyObject* saveShareUserData(PyObject*, PyObject* args)
{
    const char *key = nullptr, *value = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &key, &value))
        return nullptr;
    // This is the store of saveUserData too, with no separate range of keys: a value saved here
    // under a key is the one loadUserData looks up under the same key.
    userDataStore().save(key, value);
    Py_RETURN_NONE;
}

PyObject* loadShareUserData(PyObject*, PyObject* args)
{
    const char* key = nullptr;
    if (!PyArg_ParseTuple(args, "s", &key))
        return nullptr;
    return textResult(userDataStore().load(key));
}

}  // namespace

// Gives the functions above their script names. The flags must match the C signature: functions
// with a third kwargs parameter need METH_KEYWORDS and go through asMethod, while those with two
// parameters use METH_VARARGS or METH_NOARGS; a wrong pairing would call a function with the wrong
// arguments. The setByte rows reach an engine setter through a template, without a function of
// their own above. The row of nulls must stay last, since Python reads the table up to it.
PyMethodDef kFileMethods[] = {
    {"FileExist", fileExists<&FileUtils::isFileExist>, METH_VARARGS,
     "FileExist(name: str) -> int\nWhether the file is found (loose under Resources/ or in a loaded pack)"},
    {"FileExistInPak", fileExists<&FileUtils::isFileExistCached>, METH_VARARGS,
     "FileExistInPak(name: str) -> int\nWhether the file is found, asking the file cache"},
    {"LoadFile", loadFile, METH_VARARGS,
     "LoadFile(name: str) -> bytes or None\nThe bytes of a file of Resources/ or a loaded pack; None when there is no such file"},
    {"AddWorkPath", addWorkPath, METH_VARARGS,
     "AddWorkPath(path: str) -> None\nPuts the folder first in the search paths (moved there when already listed)"},
    {"RemoveWorkPath", removeWorkPath, METH_VARARGS,
     "RemoveWorkPath(path: str) -> None\nTakes the folder out of the search paths"},
    {"SetDefaultTxtExt", setDefaultTxtExt, METH_VARARGS,
     "SetDefaultTxtExt(extension: str) -> None\n"
     "Sets the default texture extension ('' gives '.png'; a missing dot is added)"},
    {"GetDefaultTxtExt", getDefaultTxtExt, METH_NOARGS,
     "GetDefaultTxtExt() -> str\nThe default texture extension ('.png' until set)"},
    {"EnableLoadEncryptFiles", setByte<CCf_SetEncryptFilesEnabled>, METH_VARARGS,
     "EnableLoadEncryptFiles(on: bool) -> None\nWhether encrypted files are decrypted as they are read"},
    {"SetPakDecompressMode", setByte<CCf_SetPakDecompressMode>, METH_VARARGS,
     "SetPakDecompressMode(mode: int) -> None\n"
     "Chooses how pack entries are decoded (1 to 4; any other value the plain XOR mode)"},
    {"LoadPackageFiles", loadPackageFiles, METH_VARARGS,
     "LoadPackageFiles(listFile: str) -> int\n"
     "Loads the packs a list file (a name of Resources/ or a full path) names, one PACK file a line (a name of "
     "Resources/ or a full path), in place of the packs loaded before; later reads (LoadFile, images, sheets ...) "
     "take a name from the first listed pack that holds it. Answers 1 once the list is read, even when no line "
     "names a pack (each such line logs '<list>, line <n>: found ..., expected a PACK file'); 0 when the list "
     "file is missing, the packs loaded before staying for a name of Resources/ and unloaded for a full path"},
    {"LoadIndexVerifyFile", loadIndexVerifyFile, METH_VARARGS,
     "LoadIndexVerifyFile(name: str) -> int\nLoads an index file that lists the files to verify; 1 when it was read"},
    {"LoadIndexVerifyFileList", loadIndexVerifyFileList, METH_VARARGS,
     "LoadIndexVerifyFileList(name: str) -> int\nLoads a list of index files to verify; 1 when it was read"},
    {"StartVerifyIndexInfo", asMethod(startVerifyIndexInfo), METH_VARARGS | METH_KEYWORDS,
     "StartVerifyIndexInfo(callback: object, shouldClear: bool = True, checkThreshold: int = 10) -> int\n"
     "Verifies the loaded index files in the background and calls callback(messages) with a list of texts; 1 when started"},
    {"CombinePak", combinePak, METH_VARARGS,
     "CombinePak(destination: str, addition: str) -> int\nMerges the entries of one pack into another; 1 on success"},
    {"CombineCpak", combineCpak, METH_VARARGS,
     "CombineCpak(destination: str, addition: str) -> int\nMerges one cpak file into another; 1 on success"},
    {"CombineEnginePatch", combineEnginePatch, METH_VARARGS,
     "CombineEnginePatch(callback: object, name: str) -> None\nDoes nothing on this platform"},
    {"GetIOInformation", getIOInformation, METH_NOARGS,
     "GetIOInformation() -> list[(str, str, int)]\n"
     "The (thread, file name, milliseconds) of the file reads timed since the last call"},
    {"RecordIOInformation", recordIOInformation, METH_VARARGS,
     "RecordIOInformation(on: int) -> None\nStarts (not 0) or stops timing the file reads"},
    {"Zip2Fls", zip2Fls, METH_VARARGS,
     "Zip2Fls(zipPath: str | None, flsPath: str | None) -> int\n"
     "Converts a zip archive to an FLS pack (None or '' for flsPath: the zip's name with '.fls'); 1 on success"},
    {"MergeFlsFile", mergeFlsFile, METH_VARARGS,
     "MergeFlsFile(basePath: str | None, addPath: str | None, outPath: str | None) -> int\n"
     "Writes an FLS pack of base with the entries of add; the number of entries taken, or a negative error"},
    {"UnZipFile", unZipFile, METH_VARARGS,
     "UnZipFile(zipPath: str, folder: str, overwrite: bool) -> int\n"
     "Extracts a zip archive into the folder (overwrite false: existing files are kept); 1 when every entry was "
     "extracted, else 0 with an error line naming the archive and why (missing, not a zip archive, or the entry "
     "that failed and its reason)"},
    {"UnZipFileAsync", unZipFileAsync, METH_VARARGS,
     "UnZipFileAsync(zipPath: str, folder: str, overwrite: bool, finish: object, progress: object) -> None\n"
     "Extracts a zip archive in the background, then calls finish(ok, text) on the game thread: (1, 'success'), "
     "(0, 'Open file failed!:' + zipPath) or 0 and the extractor's error; a failure also logs UnZipFile's line; "
     "progress is kept but never called"},
    {"UTF8_to_GBK", utf8ToGbk, METH_VARARGS,
     "UTF8_to_GBK(text: str) -> bytes\nThe text in the GBK encoding"},
    {"GBK_to_UTF8", gbkToUtf8, METH_VARARGS,
     "GBK_to_UTF8(text: bytes) -> str\nA GBK text as UTF-8"},
    {"BIG5_to_UTF8", big5ToUtf8, METH_VARARGS,
     "BIG5_to_UTF8(text: bytes) -> str\nA BIG5 text as UTF-8"},
    {"UTF8_to_BIG5", utf8ToBig5, METH_VARARGS,
     "UTF8_to_BIG5(text: str) -> bytes\nThe text in the BIG5 encoding"},
    {"UTF8_to_Unicode", utf8ToUnicode, METH_VARARGS,
     "UTF8_to_Unicode(text: str) -> bytes\nEach character as its code point in 4 bytes, least significant first"},
    {"Unicode_to_UTF8", unicodeToUtf8, METH_VARARGS,
     "Unicode_to_UTF8(codes: bytes) -> str\nThe text of 4-byte code points (least significant byte first)"},
    {"Simpl2Trad", asMethod(simpl2Trad), METH_VARARGS | METH_KEYWORDS,
     "Simpl2Trad(text: str | bytes, isUtf8: bool = False) -> str | bytes\n"
     "Simplified Chinese characters to traditional (UTF-8 text with isUtf8, else GBK bytes)"},
    {"Trad2Simpl", asMethod(trad2Simpl), METH_VARARGS | METH_KEYWORDS,
     "Trad2Simpl(text: str | bytes, option: int = 8, isUtf8: bool = False) -> (str | bytes, int)\n"
     "Traditional Chinese characters to simplified, and -1 or the position of the first character it has no entry for"},
    {"AddTrad2SimplDict", asMethod(addTrad2SimplDict), METH_VARARGS | METH_KEYWORDS,
     "AddTrad2SimplDict(entries: list, isUtf8: bool = False, flush: bool = False) -> int\n"
     "Adds pairs to the traditional-to-simplified dictionary (flush empties it first); 1 when every entry was read"},
    {"SetEncodeMode", setByte<SetUTF8ToGBKPassThrough>, METH_VARARGS,
     "SetEncodeMode(passThrough: bool) -> None\nWhile on, conversions to GBK return the UTF-8 text unchanged"},
    {"StrDesEncrypt", strDesEncrypt, METH_VARARGS,
     "StrDesEncrypt(key: str, text: str) -> str\n"
     "The text DES-encrypted (ECB, PKCS#7 padding) under the key's 8 bytes, as upper-case hexadecimal; '' for a key of another length, with an error line naming the script line"},
    {"StrDesDecrypt", strDesDecrypt, METH_VARARGS,
     "StrDesDecrypt(key: str, hexText: str) -> str\nThe hexadecimal text DES-decrypted (as StrDesEncrypt enciphers) under the key's 8 bytes; '' when it does not decrypt (another key), and for a key of another length with an error line naming the script line"},
    {"StrURLEncode", strUrlEncode, METH_VARARGS,
     "StrURLEncode(text: str) -> str\nThe text with spaces and non-ASCII bytes written as %XX"},
    {"KeyFind", asMethod(keyFindFunction), METH_VARARGS | METH_KEYWORDS,
     "KeyFind(text: str, keys: list[str], distance: int = 5) -> int\n"
     "Finds the keys in order in the text, at most distance characters apart (negative: any gap); the position of the last key, or -1"},
    {"SaveUserData", asMethod(saveUserData), METH_VARARGS | METH_KEYWORDS,
     "SaveUserData(key: str, value: str, coreData: bool = False, toSharedPreferences: bool = False) -> None\n"
     "Stores a value under the key, kept across runs: every change is written at once to UserData.txt "
     "of the writable folder (GetExecutablePath(), the game root's bin/)"},
    {"LoadUserData", asMethod(loadUserData), METH_VARARGS | METH_KEYWORDS,
     "LoadUserData(key: str, coreData: bool = False) -> str\n"
     "The value stored under the key by SaveUserData, in this run or an earlier one ('' when there is none)"},
    {"SaveShareUserData", saveShareUserData, METH_VARARGS,
     "SaveShareUserData(key: str, value: str) -> None\n"
     "Stores a value under the key, kept across runs (the same store as SaveUserData)"},
    {"LoadShareUserData", loadShareUserData, METH_VARARGS,
     "LoadShareUserData(key: str) -> str\nThe value stored under the key ('' when there is none)"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
