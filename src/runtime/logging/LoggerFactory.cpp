/*
 * Passes log entries from per-category loggers to the registered sinks and drops those below the
 * category's effective minimum. The factory and its loggers share one State, which guards sinks
 * and rules with a mutex and counts their changes in a version number. A logger caches its minimum
 * with the version it was computed for and asks State again only when the two versions differ, so
 * a disabled log call normally costs two atomic loads and no lock. Each sink's own minimum is then
 * checked entry by entry.
 */
#include "runtime/logging/LoggerFactory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace Velmora::Runtime {

namespace {

struct SinkRegistration {
    std::shared_ptr<ILogSink> Sink;
    LogLevel MinimumLevel;
};

struct FilterRule {
    std::string Prefix;
    LogLevel MinimumLevel;
};

using SinkList = std::vector<SinkRegistration>;

// Folds only the ASCII letters, so the result does not depend on the locale. The size test must
// come first because std::equal reads as many characters of text as prefix has. An empty prefix
// matches every text.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(a) == lower(b);
    });
}

}  // namespace

class LoggerFactory::State {
public:
    // Bumped on every change of sinks or rules so that loggers recompute their minimum.
    std::uint64_t Version() const { return version_.load(std::memory_order_acquire); }

    struct Minimum {
        std::uint64_t Version;
        LogLevel Level;
    };

    // The lowest level of `category` that some sink would receive, and the version it holds for.
    Minimum EffectiveMinimum(std::string_view category) {
        std::lock_guard lock(mutex_);
        LogLevel categoryMinimum = defaultMinimum_;
        std::size_t longest = 0;
        bool matched = false;
        for (const FilterRule& rule : rules_) {
            // The longest matching prefix wins whatever the order of the rules: with "Velmora" at
            // Warning and "Velmora::UI" at Debug, the category "Velmora::UI::Chat" gets Debug. Two
            // matching prefixes of equal length cannot occur, since SetRule keeps one rule per
            // prefix.
            if (StartsWithIgnoringCase(category, rule.Prefix) &&
                (!matched || rule.Prefix.size() >= longest)) {
                categoryMinimum = rule.MinimumLevel;
                longest = rule.Prefix.size();
                matched = true;
            }
        }
        // Without sinks this stays None, the highest value, so the result below is None and
        // loggers skip all work. With sinks at Warning and Error and a category minimum of Debug,
        // the result is Warning, because no sink would take less.
        LogLevel sinkMinimum = LogLevel::None;
        for (const SinkRegistration& sink : *sinks_)
            sinkMinimum = std::min(sinkMinimum, sink.MinimumLevel);
        // A relaxed load is enough here: the version only changes under the mutex held now, so it
        // belongs to the rules and sinks just read.
        return Minimum{version_.load(std::memory_order_relaxed),
                       std::max(categoryMinimum, sinkMinimum)};
    }

    std::shared_ptr<const SinkList> Sinks() {
        std::lock_guard lock(mutex_);
        return sinks_;
    }

    void AddSink(std::shared_ptr<ILogSink> sink, LogLevel minimumLevel) {
        Change([&] {
            // Sinks() hands out the current list and readers walk it without the lock, so a
            // published list is never modified; a changed copy takes its place.
            auto sinks = std::make_shared<SinkList>(*sinks_);
            sinks->push_back(SinkRegistration{std::move(sink), minimumLevel});
            sinks_ = std::move(sinks);
        });
    }

    void RemoveSink(const std::shared_ptr<ILogSink>& sink) {
        Change([&] {
            auto sinks = std::make_shared<SinkList>(*sinks_);
            // Removes every registration of this sink, if it was added more than once.
            std::erase_if(*sinks, [&](const SinkRegistration& r) { return r.Sink == sink; });
            sinks_ = std::move(sinks);
        });
    }

    void SetDefaultMinimum(LogLevel level) {
        Change([&] { defaultMinimum_ = level; });
    }

    void SetRule(std::string_view prefix, LogLevel level) {
        Change([&] {
            auto existing = std::find_if(rules_.begin(), rules_.end(), [&](const FilterRule& rule) {
                // Equal length plus a prefix match means equality without regard to case, so a
                // second call for "velmora::ui" updates the rule for "Velmora::UI" instead of
                // adding another.
                return rule.Prefix.size() == prefix.size() &&
                       StartsWithIgnoringCase(rule.Prefix, prefix);
            });
            if (existing != rules_.end()) {
                existing->MinimumLevel = level;
            } else {
                rules_.push_back(FilterRule{std::string(prefix), level});
            }
        });
    }

private:
    template <class TChange>
    void Change(TChange change) {
        std::lock_guard lock(mutex_);
        change();
        // Bumped after the change and still under the lock, so a logger that sees the new version
        // also finds the new settings. If the change throws, the version stays as it was.
        version_.fetch_add(1, std::memory_order_acq_rel);
    }

    std::mutex mutex_;
    std::atomic<std::uint64_t> version_ = 0;
    std::shared_ptr<const SinkList> sinks_ = std::make_shared<SinkList>();
    LogLevel defaultMinimum_ = LogLevel::Information;
    std::vector<FilterRule> rules_;
};

namespace {

class FactoryLogger final : public ILogger<> {
public:
    FactoryLogger(std::shared_ptr<LoggerFactory::State> state, std::string category)
        : state_(std::move(state)), category_(std::move(category)) {}

    bool IsEnabled(LogLevel level) const override {
        // None is the highest enum value and would pass the comparison, so it is refused
        // explicitly.
        return level != LogLevel::None && level >= Minimum();
    }

    void Write(LogLevel level, std::string_view messageTemplate, std::string message,
               std::exception_ptr exception) override {
        if (!IsEnabled(level)) return;
        LogEntry entry{std::chrono::system_clock::now(),
                       level,
                       category_,
                       std::string(messageTemplate),
                       std::move(message),
                       std::move(exception)};
        for (const SinkRegistration& sink : *state_->Sinks()) {
            // The effective minimum only shows that some sink wants the entry. With sinks at Trace
            // and Error, an Information entry gets this far but goes to the first one alone.
            if (level < sink.MinimumLevel) continue;
            try {
                sink.Sink->Write(entry);
            } catch (...) {
                // A failing sink must not break the code that logs; the entry is lost there only.
            }
        }
    }

private:
    // The minimum is cached together with the state version it was computed for, in one atomic
    // word, so a racing recomputation can never pair a new version with an old level.
    LogLevel Minimum() const {
        std::uint64_t packed = cachedMinimum_.load(std::memory_order_acquire);
        // The version sits above the low 8 bits and the level within them: version 3 with Warning
        // (3) packs to 771, and 771 >> 8 gives 3 again. Threads may recompute at the same time; a
        // stale result stored last merely fails this test on the next call.
        if ((packed >> 8) != state_->Version()) {
            LoggerFactory::State::Minimum minimum = state_->EffectiveMinimum(category_);
            packed = (minimum.Version << 8) | static_cast<std::uint64_t>(minimum.Level);
            cachedMinimum_.store(packed, std::memory_order_release);
        }
        return static_cast<LogLevel>(packed & 0xff);
    }

    std::shared_ptr<LoggerFactory::State> state_;
    std::string category_;
    // All bits set stands for a version that State does not reach in practice, which forces a
    // computation on first use. Starting at 0 would match State's initial version and read as
    // Trace.
    mutable std::atomic<std::uint64_t> cachedMinimum_ = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace

LoggerFactory::LoggerFactory() : state_(std::make_shared<State>()) {}

std::shared_ptr<ILogger<>> LoggerFactory::CreateLogger(std::string_view category) {
    return std::make_shared<FactoryLogger>(state_, std::string(category));
}

void LoggerFactory::AddSink(std::shared_ptr<ILogSink> sink, LogLevel minimumLevel) {
    state_->AddSink(std::move(sink), minimumLevel);
}

void LoggerFactory::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    state_->RemoveSink(sink);
}

void LoggerFactory::SetMinimumLevel(LogLevel level) {
    state_->SetDefaultMinimum(level);
}

void LoggerFactory::SetMinimumLevel(std::string_view categoryPrefix, LogLevel level) {
    state_->SetRule(categoryPrefix, level);
}

void LoggerFactory::Flush() {
    // Flushes sinks whatever their minimum level. Unlike in Write, an exception from a sink
    // reaches the caller and the sinks after it are not flushed.
    for (const SinkRegistration& sink : *state_->Sinks()) sink.Sink->Flush();
}

}  // namespace Velmora::Runtime
