#pragma once
// A frame's render command records. The game thread writes records into one buffer while the
// render thread executes the other; the two are exchanged at the frame hand-off (the
// renderer resets its buffer, then swaps the two), so neither side locks.
//
// Reservations bump-allocate at the end; a full buffer grows by 1.5x and returns to its initial
// size at the fifth reset that finds less than that in use. A reservation may move the storage:
// a record's address is valid only until the next reservation, and positions handed to other
// threads are byte offsets, never pointers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ZQCommandBuffer {
public:
    static constexpr uint32_t kDefaultCapacity = 2u * 1024 * 1024;

    explicit ZQCommandBuffer(std::string name = {}, uint32_t capacity = kDefaultCapacity);
    ~ZQCommandBuffer();
    ZQCommandBuffer(const ZQCommandBuffer&) = delete;
    ZQCommandBuffer& operator=(const ZQCommandBuffer&) = delete;

    // Game thread. Reserves one record (size already a multiple of 4) and counts it; null,
    // with an error line, when no memory could be had. The writer fills in the header next.
    uint8_t* alloc(uint32_t size) {
        if (uint64_t(used_) + size < capacity_) {  // the usual case: bump in place
            uint8_t* record = storage_ + used_;
            // Room means storage (a failed allocation leaves no capacity): the writers' null
            // checks fold away on this path.
            if (!record) __builtin_unreachable();
            used_ += size;
            ++recordCount_;
            return record;
        }
        return allocGrowing(size);
    }
    // Game thread. Reserves data behind the preceding record; not counted as a record.
    uint8_t* allocData(uint32_t size);
    // Game thread. Appends `count` whole records laid out back to back in `bytes`; false, with
    // an error line, when no memory could be had.
    bool appendRecords(const uint8_t* bytes, uint32_t size, int32_t count);
    int32_t getRecordCount() const { return recordCount_; }
    // Game thread: the bytes written at [offset, getUsedSize()).
    const uint8_t* writtenAt(uint32_t offset) const { return storage_ + offset; }
    uint32_t getUsedSize() const { return used_; }
    // Render thread, before the exchange: empties the buffer and applies the shrink rule.
    void reset();

    // Render thread. Runs the flag-1 records at the head, then runFrameTasks (the frame's render
    // tasks, which may call executeUntil), then the remaining records. A record with an id
    // outside the table or without a handler, or whose handler answers a size that does not fit,
    // is refused with one error line and the rest of the buffer is dropped.
    void execute(const std::function<void()>& runFrameTasks);
    void prepass();
    // Render thread, inside a handler: the `size` bytes `distance` past `record` when they lie
    // within the records being executed, else null. Handlers load ahead through it what later
    // records point to.
    static const uint8_t* bytesAhead(const uint8_t* record, uint32_t distance, uint32_t size);
    // Runs the records not yet run up to and including the first one that starts at or after
    // offset; true when it reached that record.
    bool executeUntil(uint32_t offset);
    bool isExecuting() const { return executing_.load(std::memory_order_relaxed); }

    // Render thread: the bytes [offset, offset + length) written before the swap, or null when
    // they do not lie within the used bytes.
    const uint8_t* dataAt(uint32_t offset, uint32_t length) const;

    // Appends the ids executed so far, for crash reports.
    void ExecCB(std::string& text) const;

    const std::string& name() const { return name_; }
    uint32_t capacity() const { return capacity_; }
    int32_t recordCount() const { return recordCount_; }
    int32_t executedCount() const { return executedCount_; }
    uint32_t executedOffset() const { return executedOffset_; }
    std::vector<uint16_t> executedIds() const { return {trace_.begin(), trace_.begin() + std::ptrdiff_t(traced_)}; }

private:
    uint8_t* allocGrowing(uint32_t size);
    uint8_t* reserve(uint32_t size);
    bool hasRecordsLeft() const { return executedCount_ < recordCount_; }
    // Runs the record at the executed offset; false when it was refused (the rest dropped).
    bool runNextRecord();
    // Refuses the record at the executed offset (the rest dropped); answers false.
    enum class Refusal { PastEnd, NoHandler, BadSize };
    bool refuse(Refusal why, uint16_t id, uint32_t size);
    void growTrace();
    void dropRemaining(const std::string& reason);
    int32_t lastTracedIndex() const;
    static void writeExecTraceForCrash(int fd, void* context);

    uint8_t* storage_ = nullptr;
    uint32_t used_ = 0;
    uint32_t capacity_;
    uint32_t initialCapacity_;
    uint8_t shrinkCountdown_ = 0;
    int32_t recordCount_ = 0;
    std::string name_;
    int32_t executedCount_ = 0;
    uint32_t executedOffset_ = 0;
    std::vector<uint16_t> trace_;  // the ids dispatched, the first traced_ of them
    size_t traced_ = 0;
    std::atomic<bool> executing_{false};
};

}  // namespace engine
