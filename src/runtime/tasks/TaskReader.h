#pragma once

#include <memory>
#include <utility>

#include "runtime/tasks/TaskState.h"

namespace Velmora::Runtime::Detail {

// A counted reference to a task's state, held by what may read the task's value: tasks, their
// awaitables and awaiters, completion sources (which can hand out more tasks). The code that
// produces the value (a coroutine's promise, a pool's work item) holds the state without one.
// An awaiter that holds the only reader can take the value without copying it.
template <class T>
class TaskReader {
public:
    TaskReader() = default;
    explicit TaskReader(std::shared_ptr<TaskState<T>> state) : state_(std::move(state)) { Count(); }
    TaskReader(const TaskReader& other) : state_(other.state_) { Count(); }
    TaskReader(TaskReader&& other) noexcept = default;
    TaskReader& operator=(TaskReader other) noexcept {
        state_.swap(other.state_);
        return *this;
    }
    ~TaskReader() {
        if (state_) state_->RemoveReader();
    }

    const std::shared_ptr<TaskState<T>>& State() const { return state_; }
    TaskState<T>* operator->() const { return state_.get(); }
    bool IsOnlyReader() const { return state_->ReaderCount() == 1; }

private:
    void Count() {
        if (state_) state_->AddReader();
    }

    std::shared_ptr<TaskState<T>> state_;
};

}  // namespace Velmora::Runtime::Detail
