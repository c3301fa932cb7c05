/*
 * Stores variable-sized command records back to back in one block and later runs them in order
 * through a handler table. Writers reserve space by advancing used_; the executor advances
 * executedOffset_ by the size each handler answers, so those sizes must match what was written.
 * executedCount_ and executedOffset_ carry over between prepass, executeUntil and execute, which
 * lets each continue where the last stopped. The ids run are kept in a trace that the crash writer
 * can print.
 */
#include "engine/base/CommandBuffer.h"

#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Log.h"
#include "platform/ByteCopy.h"
#include "platform/CrashInfo.h"
#include "platform/SignalSafeWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

constexpr uint8_t kShrinkAfterResets = 5;
constexpr size_t kTraceReserve = 2048;

// The next capacity of a growing buffer: x1.5 steps (in single precision, as the sizes of
// buffers that grew in the field were computed) until the request fits.
uint64_t grownCapacity(uint32_t capacity, uint64_t needed) {
    uint64_t next = capacity;
    do {
        // From 1000 with 2000 needed the steps are 1500, then 2250. A capacity of 0 or 1 does not
        // grow when multiplied and cut to an integer, so it jumps straight to the need.
        const auto step = uint64_t(float(next) * 1.5f);
        next = step > next ? step : needed;
    } while (next < needed);
    return next;
}

}  // namespace

ZQCommandBuffer::ZQCommandBuffer(std::string name, uint32_t capacity)
    : capacity_(capacity), initialCapacity_(capacity), name_(std::move(name)) {
    storage_ = static_cast<uint8_t*>(std::malloc(std::max<uint32_t>(capacity, 1)));
    // With no capacity, the next reservation takes the growth path, where realloc of a null
    // pointer acts as malloc.
    if (!storage_) capacity_ = 0;
    trace_.resize(kTraceReserve);
}

ZQCommandBuffer::~ZQCommandBuffer() { std::free(storage_); }

uint8_t* ZQCommandBuffer::reserve(uint32_t size) {
    // The comparison is strict, so a request that would fill the block exactly grows it: 60 used
    // plus 40 in a capacity of 100 leads to 150. The sum is 64-bit so it cannot wrap.
    if (uint64_t(used_) + size < capacity_) {
        uint8_t* at = storage_ + used_;
        used_ += size;
        return at;
    }
    const uint64_t needed = uint64_t(used_) + size;
    const uint64_t capacity = grownCapacity(capacity_, needed);
    if (capacity > UINT32_MAX) return nullptr;
    auto* grown = static_cast<uint8_t*>(std::realloc(storage_, size_t(capacity)));
    // A failed realloc leaves the old block intact, and no field has changed yet, so the records
    // already written stay usable.
    if (!grown) return nullptr;
    storage_ = grown;
    capacity_ = uint32_t(capacity);
    uint8_t* at = storage_ + used_;
    used_ = uint32_t(needed);
    shrinkCountdown_ = kShrinkAfterResets;
    return at;
}

uint8_t* ZQCommandBuffer::allocGrowing(uint32_t size) {
    uint8_t* record = reserve(size);
    if (!record) {
        logError("cbq space alloc failed!");
        return nullptr;
    }
    ++recordCount_;
    return record;
}

uint8_t* ZQCommandBuffer::allocData(uint32_t size) {
    // These bytes are not counted as a record, so the handler of the record before them must
    // include them in its size; otherwise the executor would read data as a header.
    uint8_t* data = reserve(alignCommandSize(size));
    if (!data) logError("cbq space allocData failed!");
    return data;
}

bool ZQCommandBuffer::appendRecords(const uint8_t* bytes, uint32_t size, int32_t count) {
    uint8_t* target = reserve(size);
    if (!target) {
        logError("cbq space alloc failed!");
        return false;
    }
    // The reservation may have moved the storage, so bytes must not point into this buffer.
    copyBytes(target, bytes, size);
    recordCount_ += count;
    return true;
}

void ZQCommandBuffer::reset() {
    recordCount_ = 0;
    // Growth sets the countdown to 5, and each reset that finds less than the initial capacity
    // used takes one off. A busier frame pauses the countdown without restarting it. The test
    // needs used_ before it is cleared below.
    if (shrinkCountdown_ != 0 && used_ < initialCapacity_ && --shrinkCountdown_ == 0) {
        if (auto* shrunk = static_cast<uint8_t*>(std::realloc(storage_, std::max<uint32_t>(initialCapacity_, 1)))) {
            storage_ = shrunk;
            capacity_ = initialCapacity_;
        }
    }
    used_ = 0;
}

void ZQCommandBuffer::dropRemaining(const std::string& reason) {
    logError("command buffer %s: record %d at offset %u refused (%s); the remaining %d records are dropped",
             name_.c_str(), executedCount_, executedOffset_, reason.c_str(), recordCount_ - executedCount_);
    // Moving both the count and the offset to the end makes hasRecordsLeft false, which stops
    // every loop that runs records.
    executedCount_ = recordCount_;
    executedOffset_ = used_;
}

bool ZQCommandBuffer::refuse(Refusal why, uint16_t id, uint32_t size) {
    switch (why) {
        case Refusal::PastEnd: dropRemaining("it lies past the " + std::to_string(used_) + " used bytes"); break;
        case Refusal::NoHandler:
            dropRemaining(id >= kCommandHandlerCount ? "id " + std::to_string(id) + " is outside the handler table"
                                                     : "id " + std::to_string(id) + " has no handler");
            break;
        case Refusal::BadSize:
            dropRemaining("the handler of id " + std::to_string(id) + " answered size " + std::to_string(size));
            break;
    }
    return false;
}

void ZQCommandBuffer::growTrace() { trace_.resize(std::max<size_t>({kTraceReserve, trace_.size() * 2, size_t(recordCount_)})); }

// The executor's inner loop: kept free of anything but the checks each record needs.
inline bool ZQCommandBuffer::runNextRecord() {
    if (uint64_t(executedOffset_) + kCommandHeaderSize > used_) [[unlikely]] return refuse(Refusal::PastEnd, 0, 0);
    const uint8_t* record = storage_ + executedOffset_;
    const uint16_t id = readCommandHeader(record).id;
    const CommandHandler handler = findCommandHandler(id);
    if (!handler) [[unlikely]] return refuse(Refusal::NoHandler, id, 0);
    if (traced_ == trace_.size()) [[unlikely]] growTrace();
    trace_[traced_++] = id;
    ++executedCount_;  // before the call: a crash inside the handler names this record
    const uint32_t size = handler(record);
    // A size of 0 would run the same record again, and one past the used bytes would put the next
    // header outside the written data.
    if (size == 0 || uint64_t(executedOffset_) + size > used_) [[unlikely]] {
        // Taken back so that the error line gives the refused record's own index.
        --executedCount_;
        return refuse(Refusal::BadSize, id, size);
    }
    executedOffset_ += size;
    return true;
}

namespace {
// The end of the records the render thread is executing.
thread_local const uint8_t* tExecutingEnd = nullptr;
}  // namespace

const uint8_t* ZQCommandBuffer::bytesAhead(const uint8_t* record, uint32_t distance, uint32_t size) {
    // Compared as integers, so no pointer past the block is formed before the check. On a thread
    // that has set no end, the null end makes the answer null.
    const uintptr_t at = reinterpret_cast<uintptr_t>(record) + distance;
    return at + size <= reinterpret_cast<uintptr_t>(tExecutingEnd) ? record + distance : nullptr;
}

void ZQCommandBuffer::prepass() {
    tExecutingEnd = storage_ + used_;
    traced_ = 0;
    // Sized for the whole buffer up front, so the trace need not grow between records.
    if (trace_.size() < size_t(recordCount_)) growTrace();
    executedCount_ = 0;
    executedOffset_ = 0;
    while (hasRecordsLeft() && uint64_t(executedOffset_) + kCommandHeaderSize <= used_ &&
           readCommandHeader(storage_ + executedOffset_).flag == kCommandFlagPrepass) {
        if (!runNextRecord()) return;
    }
}

void ZQCommandBuffer::execute(const std::function<void()>& runFrameTasks) {
    executing_.store(true, std::memory_order_relaxed);
    // A crash while the records run reports which of them were executed.
    platform::setCrashWriter(platform::CrashSlot::RenderThread, &writeExecTraceForCrash, this);
    prepass();
    if (runFrameTasks) runFrameTasks();
    // Goes on from wherever the prepass and the frame tasks stopped, so records they already ran
    // are not run twice.
    while (hasRecordsLeft() && runNextRecord()) {
    }
    // Withdrawn because the writer holds a pointer to this buffer.
    platform::setCrashWriter(platform::CrashSlot::RenderThread, nullptr, nullptr);
    executing_.store(false, std::memory_order_relaxed);
    tExecutingEnd = nullptr;
}

bool ZQCommandBuffer::executeUntil(uint32_t offset) {
    tExecutingEnd = storage_ + used_;
    while (hasRecordsLeft()) {
        // Read before the record runs, since running it moves the offset. With records at 0, 16
        // and 40 and an offset of 20, all three run and the one at 40 ends the loop.
        const bool target = executedOffset_ >= offset;
        if (!runNextRecord()) return false;
        if (target) return true;
    }
    return false;
}

const uint8_t* ZQCommandBuffer::dataAt(uint32_t offset, uint32_t length) const {
    if (uint64_t(offset) + length > used_) return nullptr;
    return storage_ + offset;
}

int32_t ZQCommandBuffer::lastTracedIndex() const {
    // The smallest of the three keeps the index inside the trace; it is -1 when nothing has run,
    // and the loops over the ids then print none.
    return std::min({executedCount_ - 1, recordCount_ - 1, int32_t(traced_) - 1});
}

void ZQCommandBuffer::ExecCB(std::string& text) const {
    const int32_t last = lastTracedIndex();
    char piece[256];
    std::snprintf(piece, sizeof piece, "ExecCB: totalCmd:%d curExeIndex:%d\n", recordCount_, last);
    text += piece;
    for (int32_t i = 0; i <= last; ++i) {
        std::snprintf(piece, sizeof piece, "%d-", int(trace_[size_t(i)]));
        text += piece;
    }
    text += "\n";
}

// The ExecCB text written from inside the crash handler: no allocation, no stdio.
void ZQCommandBuffer::writeExecTraceForCrash(int fd, void* context) {
    const auto& buffer = *static_cast<const ZQCommandBuffer*>(context);
    const int32_t last = buffer.lastTracedIndex();
    platform::SignalSafeWriter out(fd);
    out.put("ExecCB: totalCmd:").putSigned(buffer.recordCount_).put(" curExeIndex:").putSigned(last).put("\n");
    for (int32_t i = 0; i <= last; ++i) out.putUnsigned(buffer.trace_[size_t(i)]).put("-");
    out.put("\n");
}

}  // namespace engine
