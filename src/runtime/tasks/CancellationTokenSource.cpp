/*
 * Owns the cancellation state behind its tokens and triggers it directly, from a timer or from
 * parent tokens. Timers and parents hold it weakly, so neither keeps an abandoned source alive.
 */
#include "runtime/tasks/CancellationTokenSource.h"

#include "runtime/tasks/CancellationState.h"
#include "runtime/tasks/TimerQueue.h"

namespace Velmora::Runtime {

CancellationTokenSource::CancellationTokenSource()
    : state_(std::make_shared<Detail::CancellationState>()) {}

bool CancellationTokenSource::IsCancellationRequested() const {
    return state_->IsCancellationRequested();
}

void CancellationTokenSource::Cancel() {
    state_->Cancel();
}

void CancellationTokenSource::CancelAfter(std::chrono::milliseconds delay) {
    std::weak_ptr<Detail::CancellationState> weak = state_;
    TimerQueue::Shared().Schedule(delay, [weak] {
        if (auto state = weak.lock()) state->Cancel();
    });
}

CancellationTokenSource CancellationTokenSource::CreateLinkedTokenSource(
    const std::vector<CancellationToken>& tokens) {
    CancellationTokenSource linked;
    std::weak_ptr<Detail::CancellationState> weak = linked.state_;
    for (const auto& token : tokens) {
        auto registration = token.Register([weak] {
            if (auto state = weak.lock()) state->Cancel();
        });
        // Dropping the registration would unregister the callback at once. A parent that is
        // already cancelled has cancelled the linked source by now and yields an empty
        // registration.
        linked.state_->KeepAlive(std::move(registration));
    }
    return linked;
}

}  // namespace Velmora::Runtime
