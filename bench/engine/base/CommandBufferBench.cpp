/*
 * Times 100,000 small command records being written into a ZQCommandBuffer, executed from it, or
 * both. The executing benchmarks share one handler, which adds each record's value to a global
 * sum, so the work per record is the same and the difference lies in the dispatch. Handlers are
 * installed before the first execution, and the buffer is filled before its bytes are read. Two
 * comparisons use the same amount of data: a plain table walk and a block copy.
 */
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace engine;

constexpr int kRecords = 100000;
constexpr uint32_t kRecordSize = 8;  // header + one 32-bit value
// Also indexes the hand-made table below, so it must stay under kCommandHandlerCount.
constexpr uint16_t kBenchId = 300;

// One pass adds 0 + 1 + ... + 99,999 = 4,999,950,000, more than 32 bits hold. The sum carries on
// across passes and benchmarks; it exists only to give the handler a visible result.
int64_t g_sum = 0;

uint32_t sumHandler(const uint8_t* record) {
    g_sum += readCommandField<int32_t>(record, 4);
    // The returned size is what carries the hand-written walk below to the next record, so it must
    // match the size the record was begun with.
    return kRecordSize;
}

void writeRecords(ZQCommandBuffer& buffer) {
    for (int i = 0; i < kRecords; ++i) {
        uint8_t* record = beginCommandRecord(buffer, kRecordSize, kBenchId, 0);
        writeCommandField<int32_t>(record, 4, i);
    }
}

void BM_CommandRecordsWrite(benchmark::State& state) {
    ZQCommandBuffer buffer("GameThread");
    for (auto _ : state) {
        writeRecords(buffer);
        benchmark::DoNotOptimize(buffer.getUsedSize());
        buffer.reset();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecords * kRecordSize);
}
BENCHMARK(BM_CommandRecordsWrite);

void BM_CommandRecordsWriteAndExecute(benchmark::State& state) {
    registerCommandHandlers();
    installCommandHandler(kBenchId, sumHandler);
    ZQCommandBuffer buffer("GameThread");
    for (auto _ : state) {
        writeRecords(buffer);
        buffer.execute({});
        buffer.reset();
    }
    benchmark::DoNotOptimize(g_sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecords * kRecordSize);
}
BENCHMARK(BM_CommandRecordsWriteAndExecute);

// The records executed again and again (the buffer is written once).
void BM_CommandRecordsExecute(benchmark::State& state) {
    registerCommandHandlers();
    installCommandHandler(kBenchId, sumHandler);
    ZQCommandBuffer buffer("GameThread");
    writeRecords(buffer);
    for (auto _ : state) buffer.execute({});
    benchmark::DoNotOptimize(g_sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_CommandRecordsExecute);

// The anchor of the one above: the same handler called through a plain function-pointer
// table over the same bytes.
void BM_HandRolledTableOverSameBytes(benchmark::State& state) {
    ZQCommandBuffer buffer("GameThread");
    writeRecords(buffer);
    // Taken after all records are written, as one range of 800,000 bytes that the loop walks by
    // plain pointer arithmetic.
    const uint8_t* bytes = buffer.dataAt(0, buffer.getUsedSize());
    const uint32_t used = buffer.getUsedSize();
    static CommandHandler table[kCommandHandlerCount] = {};
    table[kBenchId] = sumHandler;
    for (auto _ : state) {
        for (uint32_t offset = 0; offset < used;) {
            const uint8_t* record = bytes + offset;
            // Id 300 selects sumHandler, which returns 8, so offset runs 0, 8, 16 and ends at
            // 800,000. The other entries are null, so the buffer may hold only records of this id.
            offset += table[readCommandHeader(record).id](record);
        }
    }
    benchmark::DoNotOptimize(g_sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_HandRolledTableOverSameBytes);

// The floor: the same bytes copied in one block.
void BM_MemcpySameBytes(benchmark::State& state) {
    std::vector<uint8_t> source(size_t(kRecords) * kRecordSize, 1), target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        // Makes the compiler treat the copied bytes as read, so it can't drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace
