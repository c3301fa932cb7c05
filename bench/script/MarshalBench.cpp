// C_marshal.dumps / loads of a large nested value against the standard json module.
#include "bench/script/ScriptBench.h"
#include "script/ScriptModules.h"

namespace {

// A saved game state's shape: a few thousand records of mixed values, nested four deep.
constexpr const char* kSetup = R"(
import C_marshal, json
value = {
    'players': [
        {'id': i, 'name': 'player%d' % i, 'pos': (i * 1.5, -i * 0.25), 'flags': [True, False, None],
         'bag': {'item%d' % k: [k, k * 2, 'x' * (k % 7)] for k in range(8)}}
        for i in range(2000)
    ],
    'version': 3,
}
marshal_text = C_marshal.dumps(value)
json_text = json.dumps(value)
)";

void runExpression(benchmark::State& state, const char* expression) {
    bench_script::runExpression(state, bench_script::globals("C_marshal", PyInit_C_marshal, kSetup), expression);
}

void BM_MarshalDumps(benchmark::State& state) { runExpression(state, "C_marshal.dumps(value)"); }
void BM_JsonDumps(benchmark::State& state) { runExpression(state, "json.dumps(value)"); }
void BM_MarshalLoads(benchmark::State& state) { runExpression(state, "C_marshal.loads(marshal_text)"); }
void BM_JsonLoads(benchmark::State& state) { runExpression(state, "json.loads(json_text)"); }

BENCHMARK(BM_MarshalDumps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDumps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarshalLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoads)->Unit(benchmark::kMillisecond);

}  // namespace
