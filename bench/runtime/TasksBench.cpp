// Cost of the async core's basic operations, so later work can see the runtime is not the
// bottleneck: creating and awaiting a task, completing one through a TaskCompletionSource, and a
// dispatcher post.
#include <benchmark/benchmark.h>

#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/Task.h"
#include "runtime/tasks/TaskCompletionSource.h"

using namespace Velmora::Runtime;

namespace {

Task<int> Leaf(int value) {
    co_return value + 1;
}

Task<int> AwaitLeaf(int value) {
    co_return co_await Leaf(value);
}

Task<int> AwaitGate(Task<int> gate) {
    co_return co_await gate;
}

void TaskCreateAndAwait(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        value = AwaitLeaf(value).Result();
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(TaskCreateAndAwait);

void TaskSuspendAndResume(benchmark::State& state) {
    RunLoopDispatcher dispatcher;
    for (auto _ : state) {
        TaskCompletionSource<int> gate;
        Task<int> waiting = AwaitGate(gate.Task());
        gate.SetResult(1);
        benchmark::DoNotOptimize(waiting.Result());
    }
}
BENCHMARK(TaskSuspendAndResume);

void DispatcherPost(benchmark::State& state) {
    RunLoopDispatcher dispatcher;
    int counter = 0;
    for (auto _ : state) {
        dispatcher.Post([&counter] { ++counter; });
        dispatcher.RunUntilIdle();
    }
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(DispatcherPost);

}  // namespace
