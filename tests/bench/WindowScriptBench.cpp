// Calls per second of a Lua global bound through the generated thunks (two numbers in, one out)
// against a bare lua_CFunction doing the same, in one LuaJIT state with the JIT on. The bound
// global should stay within 1.5 times the bare function's time per call. Built in release apart
// from the tests, and not run by CI:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHV50_TESTS=OFF -DHV50_BENCH=ON
//   cmake --build build/bench --target WindowScriptBench && build/bench/tests/bench/WindowScriptBench

#include "core/ui/LuaBinding.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace
{

using namespace HV50;

struct TAdder
{
    double Add(double a, double b) { return a + b; }
};

int BareAdd(lua_State* state)
{
    lua_pushnumber(state, lua_tonumber(state, 1) + lua_tonumber(state, 2));
    return 1;
}

constexpr int kCallsPerIteration = 10000;

// Calls the global kCallsPerIteration times per iteration from a Lua loop.
void CallGlobal(benchmark::State& benchmarkState, bool bound)
{
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    TAdder adder;
    if (bound)
        LuaBinding::BindOperation<&TAdder::Add>(state, "Add", &adder);
    else
        lua_register(state, "Add", &BareAdd);
    luaL_dostring(state, "local add = Add\n"
                         "return function(n) local s = 0 for i = 1, n do s = s + add(i, 2) end return s end");
    const int loop = luaL_ref(state, LUA_REGISTRYINDEX);
    for (auto _ : benchmarkState)
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, loop);
        lua_pushnumber(state, kCallsPerIteration);
        lua_call(state, 1, 1);
        benchmark::DoNotOptimize(lua_tonumber(state, -1));
        lua_pop(state, 1);
    }
    benchmarkState.SetItemsProcessed(benchmarkState.iterations() * kCallsPerIteration);
    lua_close(state);
}

void BM_BareCFunction(benchmark::State& state)
{
    CallGlobal(state, false);
}

void BM_BoundGlobal(benchmark::State& state)
{
    CallGlobal(state, true);
}

} // namespace

BENCHMARK(BM_BareCFunction);
BENCHMARK(BM_BoundGlobal);

BENCHMARK_MAIN();
