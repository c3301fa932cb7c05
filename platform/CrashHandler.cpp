/*
 * Catches fatal signals, writes a crash report to a dump file and then lets the process die by the
 * same signal. Installation prepares the settings and the alternate stack in advance, because
 * little may be called inside a signal handler. The first crashing thread claims the report and
 * writes it part by part, with a recovery point around each part, while other crashing threads
 * wait. The finished file is copied to stderr and the echo descriptors; without a file the report
 * is written to them directly. Threads other than the installing one have to call
 * prepareThreadForCrashReports themselves to get an alternate stack.
 */
#include "platform/CrashHandler.h"

#include "platform/ByteCopy.h"
#include "platform/CivilTime.h"
#include "platform/CrashInfoStore.h"
#include "platform/MachineInfo.h"
#include "platform/SignalSafeWriter.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine::platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// 96 KiB in all. The handler, the report parts and their 4 KiB text buffers run on this stack when
// a thread has one.
constexpr size_t kAltStackSize = 64 * 1024 + 32 * 1024;

// Everything the handler reads is prepared at installation.
struct Settings {
    char folder[1024] = ".";
    char version[64] = "";
    char system[512] = "";
    int64_t utcOffset = 0;
    uint64_t pageSize = 4096;
};

Settings g_settings;
std::mutex g_installLock;
std::atomic<bool> g_installed{false};
// Entry i is the action that kSignals[i] had before installation; uninstalling puts it back.
struct sigaction g_previous[std::size(kSignals)];

// Zero while nobody reports, then the id of the thread that does. It is never reset, since the
// process ends after the report.
std::atomic<long> g_reportingThread{0};
sigjmp_buf g_recovery;
// Set while g_recovery points into a live guarded call. Jumping there at any other time would land
// in a frame that has already returned.
volatile sig_atomic_t g_recoveryArmed = 0;

long currentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

// Cuts the text to fit and always terminates it. The capacity must be at least 1, as capacity - 1
// would wrap at 0.
void copyText(char* target, size_t capacity, std::string_view text)
{
    size_t n = std::min(text.size(), capacity - 1);
    copyBytes(target, text.data(), n);
    target[n] = '\0';
}

// The code tells apart the causes of one signal, such as integer and floating-point division by
// zero. SIGABRT has no case and takes the default text; writeException prints its name separately.
const char* describeSignal(int signal, int code)
{
    switch (signal) {
    case SIGSEGV:
        return "Error: EXCEPTION_ACCESS_VIOLATION:\n";
    case SIGBUS:
        return code == BUS_ADRALN ? "Error: EXCEPTION_DATATYPE_MISALIGNMENT\n" : "Error: EXCEPTION_IN_PAGE_ERROR\n";
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? "Error: EXCEPTION_PRIV_INSTRUCTION\n"
                                                         : "Error: EXCEPTION_ILLEGAL_INSTRUCTION\n";
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return "Error: EXCEPTION_INT_DIVIDE_BY_ZERO\n";
        case FPE_INTOVF: return "Error: EXCEPTION_INT_OVERFLOW\n";
        case FPE_FLTDIV: return "Error: EXCEPTION_FLT_DIVIDE_BY_ZERO\n";
        case FPE_FLTOVF: return "Error: EXCEPTION_FLT_OVERFLOW\n";
        case FPE_FLTUND: return "Error: EXCEPTION_FLT_UNDERFLOW\n";
        case FPE_FLTRES: return "Error: EXCEPTION_FLT_INEXACT_RESULT\n";
        case FPE_FLTINV: return "Error: EXCEPTION_FLT_INVALID_OPERATION\n";
        case FPE_FLTSUB: return "Error: EXCEPTION_ARRAY_BOUNDS_EXCEEDED:\n";
        default: return "Error: Unrecognized Exception\n";
        }
    default:
        return "Error: Unrecognized Exception\n";
    }
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

struct Crash {
    int signal;
    siginfo_t* info;
    SignalSafeWriter* out;
};

// Runs one part of the report; a fault inside it comes back here through the
// handler (SA_NODEFER) and the report goes on with the next part.
template <typename Part>
void guarded(Crash& crash, Part part)
{
    // Saving the signal mask lets the jump out of the nested handler restore it. The jump skips
    // destructors, so a part must not own objects that need one.
    if (sigsetjmp(g_recovery, 1) == 0) {
        g_recoveryArmed = 1;
        part(crash);
        g_recoveryArmed = 0;
    } else {
        // Disarmed before anything else is written, so a fault in the put below is not sent back
        // here again.
        g_recoveryArmed = 0;
        crash.out->put("\n(this part of the report faulted and was skipped)\n");
    }
}

void writeHead(Crash& crash)
{
    SignalSafeWriter& out = *crash.out;
    out.put("<crashinfo>\nEngine Ver:").put(g_settings.version).put("\n");
    out.put("VavivOzizov OS: ").put(g_settings.system).put("\n");
    out.put("Renderer: ");
    if (crashSlotHasContent(CrashSlot::Renderer))
        writeCrashSlot(CrashSlot::Renderer, out);
    else
        out.put("not_init_yet");
    out.put("\n");
    struct timespec boot {};
    // Time since the machine booted, suspended time included, not since the process started.
    clock_gettime(CLOCK_BOOTTIME, &boot);
    out.put("TimeElapsed: ").putSigned(boot.tv_sec).put(" s\n");

    char text[4096];
    uint64_t residentKiB = 0;
    if (readSmallFile("/proc/self/statm", text, sizeof(text)) > 0) {
        // The second number in statm is the resident page count, so the search starts at the first
        // space. 2560 pages of 4096 bytes come out as 10240 KB.
        const char* at = strchr(text, ' ');
        residentKiB = at ? findNumberAfter(at, "") * g_settings.pageSize / 1024 : 0;
    }
    uint64_t availableKiB = readSmallFile("/proc/meminfo", text, sizeof(text)) > 0
                                ? findNumberAfter(text, "MemAvailable:") : 0;
    out.put("MemoryInfo:\nApp Memory used: ").putUnsigned(residentKiB).put("KB\n");
    out.put("Remain Memory:").putUnsigned(availableKiB).put("KB\n");
}

void writeRendererState(Crash& crash)
{
    SignalSafeWriter& out = *crash.out;
    if (crashSlotHasContent(CrashSlot::RenderThread)) {
        out.put("Engine Crash-->isExecutingCmdBuffer!\n");
        writeCrashSlot(CrashSlot::RenderThread, out);
        out.put("\n");
    }
    if (crashSlotHasContent(CrashSlot::BatchedTriangles)) {
        out.put("Engine Crash-->isDrawingBatchedTriangles!\n");
        writeCrashSlot(CrashSlot::BatchedTriangles, out);
        out.put("\n");
    }
}

void writeNetAndBuriedInfo(Crash& crash)
{
    SignalSafeWriter& out = *crash.out;
    out.put("NetClientData:\n");
    if (crashSlotHasContent(CrashSlot::NetData))
        writeCrashSlot(CrashSlot::NetData, out);
    else
        out.put("Nothing");
    out.put("\nBuriedInfo:\n");
    writeCrashSlot(CrashSlot::BuriedInfo, out);
    out.put("BuriedInfoThreadSafe:\n");
    writeCrashSlot(CrashSlot::BuriedInfoThreadSafe, out);
}

void writeException(Crash& crash)
{
    SignalSafeWriter& out = *crash.out;
    // Without signal info the code reads 0 and the address is left out.
    int code = crash.info ? crash.info->si_code : 0;
    out.put("Exception Code: ").put(describeSignal(crash.signal, code));
    // The kernel writes at most 16 bytes, the terminator included.
    char threadName[17] = {};
    prctl(PR_GET_NAME, threadName, 0, 0, 0);
    out.put("Signal: ").put(signalName(crash.signal)).put(" (").putSigned(crash.signal).put(") code ").putSigned(code);
    if (crash.info)
        out.put(" address ").putHex(reinterpret_cast<uintptr_t>(crash.info->si_addr));
    out.put(" thread ").putSigned(currentThreadId()).put(" \"").put(threadName).put("\"\n");
}

void writePythonStack(Crash& crash)
{
    SignalSafeWriter& out = *crash.out;
    out.put("Python crash stack:\n");
    if (crashSlotHasContent(CrashSlot::PythonStack)) {
        // The stored stack belongs to the game thread, so the reader is told when a different
        // thread crashed. An id of 0 means the game thread is not known, and no note is written.
        if (crashGameThreadId() != 0 && crashGameThreadId() != currentThreadId())
            out.put("(the game thread's stack; the crash is on another thread)\n");
        writeCrashSlot(CrashSlot::PythonStack, out);
    } else {
        out.put("Python not init yet, can not print py stack:\n");
    }
    out.flush();
}

void writeNativeStack(Crash& crash)
{
    SignalSafeWriter& out = *crash.out;
    out.put("Engine Crash Traceback: \n");
    // backtrace_symbols_fd writes straight to the descriptor, so text still held by the writer has
    // to go out first or it would appear after the frames. That function also avoids allocating,
    // which matters if the heap is damaged.
    out.flush();
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, out.fd());
}

void writeReport(int fd, int signal, siginfo_t* info)
{
    SignalSafeWriter out(fd);
    Crash crash{signal, info, &out};
    // Each part is guarded on its own, so a fault in one costs the rest of that part alone. The
    // native stack comes last, after the closing tag, and is therefore outside the crashinfo
    // element.
    guarded(crash, writeHead);
    guarded(crash, writeRendererState);
    guarded(crash, writeNetAndBuriedInfo);
    guarded(crash, writeException);
    guarded(crash, writePythonStack);
    out.put("</crashinfo>\n");
    guarded(crash, writeNativeStack);
    out.flush();
}

// Appends "/win-<version>-<y>-<m>-<d>-<h>-<min>-<s>.dmp" to path (signal-safe).
void buildDumpPath(char* path, size_t capacity, std::string_view prefix, std::string_view version,
                   int64_t utcOffset)
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // The offset was read beforehand, because the time-zone lookup may not run inside a signal
    // handler.
    CivilTime t = civilTimeFromSeconds(now.tv_sec + utcOffset);
    size_t used = strlen(path);
    auto append = [&](std::string_view piece) {
        // Room left for text, with one byte kept for the terminator. Pieces that no longer fit are
        // cut, so a long folder or version can cost the end of the name. The text already in path
        // must be shorter than capacity.
        size_t n = std::min(piece.size(), capacity - 1 - used);
        copyBytes(path + used, piece.data(), n);
        used += n;
        path[used] = '\0';
    };
    char number[21];
    append(prefix);
    append("-");
    append(version);
    for (int value : {t.year, t.month, t.day, t.hour, t.minute, t.second}) {
        append("-");
        append(std::string_view(number, formatUnsigned(static_cast<uint64_t>(value), number)));
    }
    append(".dmp");
}

void copyFileTo(int source, int target)
{
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // Reading at an explicit offset leaves the file position alone, so the same dump can be
        // copied from its start to several targets.
        ssize_t n = pread(source, buffer, sizeof(buffer), offset);
        if (n <= 0)
            return;
        if (!writeAll(target, buffer, static_cast<size_t>(n)))
            return;
        offset += n;
    }
}

// Ends the process with the signal's own default action (so the exit status and any
// core dump say what happened): faults re-run the faulting instruction, sent signals
// are raised again.
void endWithSignal(int signal, siginfo_t* info)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // The default action must be in place before the signal comes again, or this handler would be
    // entered once more.
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    // A blocked signal would stay pending after raise instead of ending the process.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    // A code of 0 or below marks a signal sent by a process, which would not recur after
    // returning. For a real fault the return resumes at the faulting instruction, which faults
    // again under the default action.
    if (!info || info->si_code <= 0 || signal == SIGABRT)
        raise(signal);
    else
        return;
    // Reached if raise did not end the process; 128 + signal is the shell's convention, for
    // example 139 for SIGSEGV as 11.
    _exit(128 + signal);
}

void onCrashSignal(int signal, siginfo_t* info, void*)
{
    int savedErrno = errno;
    long self = currentThreadId();
    long expected = 0;
    // When the exchange fails, expected receives the id of the thread already reporting, which
    // tells a nested fault from a crash on a second thread.
    if (!g_reportingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            // A fault inside the report itself.
            if (g_recoveryArmed)
                siglongjmp(g_recovery, 1);
            // Reached by a fault outside the guarded parts, for example while the path is built,
            // where there is no point to jump back to.
            writeAll(2, "fault inside the crash handler\n", 31);
            endWithSignal(signal, info);
            return;
        }
        // Another thread is reporting: wait for it to end the process.
        for (int i = 0; i < 300; ++i) {
            struct timespec pause {0, 100 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        _exit(128 + signal);
    }
    freezeCrashInfo();

    char path[1200];
    copyText(path, sizeof(path), g_settings.folder);
    size_t length = strlen(path);
    // buildDumpPath appends directly to what is there, so the separator is added here: "." becomes
    // "./" and then "./win-" and so on. It is left out when there is no room for it.
    if (length > 0 && path[length - 1] != '/' && length + 1 < sizeof(path)) {
        path[length] = '/';
        path[length + 1] = '\0';
    }
    buildDumpPath(path, sizeof(path), "win", g_settings.version, g_settings.utcOffset);
    // Opened for reading as well, because copyFileTo reads the finished report back. The file is
    // accessible to its owner alone.
    int dump = isCrashDumpFileSuppressed() ? -1 : ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (dump >= 0) {
        writeReport(dump, signal, info);
        // The report is generated once and then copied, so every reader gets the text that is in
        // the file.
        copyFileTo(dump, 2);
        for (int i = 0; i < kMaxCrashEchoFds; ++i)
            if (int echo = crashEchoFd(i); echo >= 0)
                copyFileTo(dump, echo);
        fsync(dump);
        ::close(dump);
    } else {
        // No dump file (suppressed, or it cannot be created): the report goes to the readers.
        if (!isCrashDumpFileSuppressed())
            writeAll(2, "ERROR:dmp CreateFile failed!\n", 29);
        // With no file to copy from, the report is generated anew for each reader, and the parts
        // are guarded afresh each time.
        writeReport(2, signal, info);
        for (int i = 0; i < kMaxCrashEchoFds; ++i)
            if (int echo = crashEchoFd(i); echo >= 0)
                writeReport(echo, signal, info);
    }
    errno = savedErrno;
    endWithSignal(signal, info);
}

// Mapped directly from the system and not taken from the heap; a failure becomes null.
void* allocateAltStack()
{
    void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return stack == MAP_FAILED ? nullptr : stack;
}

struct ThreadAltStack {
    void* memory = nullptr;
    ~ThreadAltStack()
    {
        if (!memory)
            return;
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        // The stack is switched off before it is unmapped; otherwise a later signal on this thread
        // would be delivered onto memory that is gone.
        sigaltstack(&off, nullptr);
        munmap(memory, kAltStackSize);
    }
};

}  // namespace

void prepareThreadForCrashReports()
{
    // An alternate stack applies to one thread, hence the thread_local owner, which frees it when
    // the thread exits. Further calls on the same thread return early.
    thread_local ThreadAltStack altStack;
    if (altStack.memory)
        return;
    altStack.memory = allocateAltStack();
    if (!altStack.memory)
        return;
    stack_t stack {};
    stack.ss_sp = altStack.memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        // Clearing the pointer keeps the destructor from unmapping twice and lets a later call try
        // again.
        munmap(altStack.memory, kAltStackSize);
        altStack.memory = nullptr;
    }
}

bool installCrashHandler(std::string_view dumpFolder, std::string_view engineVersion)
{
    std::lock_guard lock(g_installLock);
    // The settings are refreshed even when the handler is already installed, so a second call can
    // change the folder or version without registering again.
    copyText(g_settings.folder, sizeof(g_settings.folder), dumpFolder.empty() ? "." : dumpFolder);
    copyText(g_settings.version, sizeof(g_settings.version), engineVersion);
    copyText(g_settings.system, sizeof(g_settings.system), systemDescription());
    g_settings.utcOffset = currentUtcOffsetSeconds();
    g_settings.pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (g_installed.load())
        return true;

    void* warmUp[1];
    backtrace(warmUp, 1);  // loads the unwinder now, not inside the handler
    prepareThreadForCrashReports();

    struct sigaction action {};
    action.sa_sigaction = onCrashSignal;
    // SA_ONSTACK lets a stack overflow be reported, since the ordinary stack has no room left.
    // SA_NODEFER lets a fault inside the report reach the handler again, which guarded depends on.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0)
            return false;
    g_installed.store(true);
    return true;
}

void uninstallCrashHandler()
{
    std::lock_guard lock(g_installLock);
    // Without an installation g_previous holds nothing worth restoring, so the signals are left as
    // they are.
    if (!g_installed.load())
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed.store(false);
}

bool isCrashHandlerInstalled() { return g_installed.load(); }

// For ordinary code, not for the handler: it reads the time zone and allocates a string. The name
// is cut at 255 characters.
std::string makeDumpFileName(std::string_view prefix, std::string_view engineVersion)
{
    char name[256] = "";
    buildDumpPath(name, sizeof(name), prefix, engineVersion, currentUtcOffsetSeconds());
    return name;
}

void crashForTest()
{
    // The pointer itself is volatile, so the compiler has to load it at run time and cannot reason
    // from its null value. The trap below stops the program if the store does not.
    static int* volatile invalid = nullptr;
    *invalid = 1;
    __builtin_trap();
}

}  // namespace engine::platform
