/*
 * Serves the chat from sample files read once at mounting and from an in-memory thread store. A
 * send takes a message id, stores the question with its complete answer in ChatThreads, and only
 * then turns the same text into lines, which StreamLines hands out one by one at the pace set by
 * the test control. ChatThreads is the changeable state the thread handlers share; its methods
 * lock one mutex, and a control reset restores its samples. Trending topics, suggestions and
 * figure annotations are sent as the text of their files.
 */
#include <httplib.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "devserver/SampleData.h"
#include "shared/models/chat/MessageDTO.h"
#include "shared/models/chat/PaginatedThreadHistory.h"
#include "shared/models/chat/RenameThreadDTO.h"
#include "shared/models/chat/ThreadHistoryDTO.h"
#include "ui/chat/ChatStreamFormat.h"
#include "ui/shell/payloads/ChatSendBody.h"
#include "web/Names.h"

// The chat: the streamed answer, threads with their history, search, rename and delete, trending
// topics, follow-up suggestions and figure annotations. Sample files (data folder):
//   chat/answer.json       the answer every question gets: phases, text, an extra message
//   chat/threads.json      sample threads with messages; the history is filled up to historySize
//   chat/trending.json     trending topics
//   chat/suggestions.json  follow-up questions
//   chat/figures.json      the annotations of every figure
// The answer stream's wire format is in docs/component-protocol.md.
namespace Velmora::DevServer {

namespace {

using Shared::Models::Chat::MessageDTO;
using Shared::Models::Chat::MessageRole;
using Shared::Models::Chat::MessageType;
using Shared::Models::Chat::PaginatedThreadHistory;
using Shared::Models::Chat::RenameThreadDTO;
using Shared::Models::Chat::ThreadHistoryDTO;
using Shared::Services::ApiRoutes;
using StreamFormat = UI::Chat::ChatStreamFormat;
namespace AnswerStream = Names::AnswerStream;

// The history uses this when the request gives no usable count; the search always uses it.
constexpr std::size_t kPageSize = 20;

struct SamplePhase {
    std::string Phase;
    // Null means the phase has no payload, and AnswerLines then leaves the member out of the
    // event.
    boost::json::value Payload;
};
// Boost.Describe sees only the members listed here, so a new field has to be added to this list as
// well.
BOOST_DESCRIBE_STRUCT(SamplePhase, (), (Phase, Payload))

struct SampleAnswer {
    // Added to a running count that starts at 1, so the first answer gets id 9001 with this
    // default.
    int MessageIdBase = 9000;
    // Counted in bytes, not characters; AnswerLines raises values below 1 to 1.
    int DeltaLength = 24;
    std::vector<SamplePhase> Phases;
    std::string Text;
    // Sent between the deltas and the final text, and only when it is a JSON object.
    boost::json::value ExtraMessage;
};
BOOST_DESCRIBE_STRUCT(SampleAnswer, (), (MessageIdBase, DeltaLength, Phases, Text, ExtraMessage))

struct SampleThread {
    int ThreadId = 0;
    std::string Title;
    Runtime::DateTime LastUpdated;
    // Absent differs from an empty list: the messages route answers the first with null and the
    // second with the list itself.
    std::optional<std::vector<MessageDTO>> Messages;
};
BOOST_DESCRIBE_STRUCT(SampleThread, (), (ThreadId, Title, LastUpdated, Messages))

struct SampleThreads {
    // A minimum, not a limit: 30 with 5 distinct sample threads adds 25 fillers, while 3 with the
    // same samples adds none and drops none.
    int HistorySize = 0;
    std::string FillerTitle;
    std::vector<SampleThread> Threads;
};
BOOST_DESCRIBE_STRUCT(SampleThreads, (), (HistorySize, FillerTitle, Threads))

// The sample, or an empty one when the data folder lacks it.
template <class T>
T ReadSample(const SampleData& data, std::string_view path) {
    const auto text = data.ReadText(path);
    if (!text) return T{};
    return Runtime::JsonSerializer::Deserialize<T>(*text, Runtime::JsonOptions::Web());
}

// An absent and a malformed value both give nothing, so a caller that must tell them apart asks
// has_param first. Signs and blanks are refused, hence a result is never negative and can be cast
// to std::size_t.
std::optional<int> IntQuery(const httplib::Request& request, const std::string& key) {
    if (!request.has_param(key)) return std::nullopt;
    const std::string value = request.get_param_value(key);
    // Nine digits at most keep std::stoi within a 32-bit int: 999999999 fits, while ten digits
    // could overflow and throw.
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(value);
}

std::string AsciiLower(std::string text) {
    // std::tolower is undefined for negative values, which the bytes of a UTF-8 character can be
    // where char is signed; the inner cast prevents that.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The event travels as a string inside the Text member of an item, so it is encoded twice: {"a":1}
// appears in the line as "{\"a\":1}", and a reader has to parse Text again.
std::string EventText(boost::json::object event) {
    return boost::json::serialize(event);
}

// One line of the stream: a message item with the declared (Pascal-case) names.
std::string ItemLine(const boost::json::object& item) {
    // The serializer escapes line breaks inside strings, so the newline added here is the only one
    // and marks the end of the item.
    return boost::json::serialize(item) + "\n";
}

// The threads of one server run, changed by sends, renames and deletes; Reset puts the samples
// back.
class ChatThreads {
public:
    explicit ChatThreads(SampleThreads samples) : samples_(std::move(samples)) { Reset(); }

    // Copies the samples first and then fills the gaps. With sample ids 1 and 3 and a HistorySize
    // of 4, the fillers get ids 2 and 4, and nextId_ becomes 5.
    void Reset() {
        std::lock_guard lock(mutex_);
        threads_.clear();
        // A fixed date rather than the current time keeps the filler rows the same from run to
        // run.
        const Runtime::DateTime start{2026, 1, 31, 12, 0, 0, 0, Runtime::DateTimeKind::Utc};
        for (const auto& sample : samples_.Threads) threads_[sample.ThreadId] = sample;
        for (int id = 1; static_cast<int>(threads_.size()) < samples_.HistorySize; ++id) {
            if (threads_.contains(id)) continue;
            SampleThread filler;
            filler.ThreadId = id;
            filler.Title = samples_.FillerTitle + " " + std::to_string(id);
            // A higher id means an older thread: filler 2 is dated 29 January 2026, 12:00.
            filler.LastUpdated = start - std::chrono::hours(24 * id);
            filler.Messages = std::vector<MessageDTO>{};
            threads_[id] = filler;
        }
        // The map is ordered by id, so its last entry holds the highest one and a new thread
        // cannot collide with a sample.
        nextId_ = threads_.empty() ? 1 : threads_.rbegin()->first + 1;
    }

    // The outer optional is empty when the thread does not exist, the inner one when it has no
    // message list; callers must test them in that order. The list is returned as a copy, so it
    // stays valid after the lock is released.
    std::optional<std::optional<std::vector<MessageDTO>>> Messages(int threadId) const {
        std::lock_guard lock(mutex_);
        const auto found = threads_.find(threadId);
        if (found == threads_.end()) return std::nullopt;
        return found->second.Messages;
    }

    // Newest first; rows whose title holds `search` (ASCII letters compared without case).
    PaginatedThreadHistory Page(std::size_t offset, std::size_t count,
                                const std::optional<std::string>& search = {}) const {
        std::lock_guard lock(mutex_);
        // These pointers lead into threads_ and hold only while the lock does, which is why the
        // rows are copied into DTOs before returning.
        std::vector<const SampleThread*> rows;
        for (const auto& [id, thread] : threads_) {
            // An empty search text is found at the start of any title, so it keeps all threads.
            if (search && AsciiLower(thread.Title).find(AsciiLower(*search)) == std::string::npos)
                continue;
            rows.push_back(&thread);
        }
        // Equal times are decided by the higher id. Without that rule tied rows could change
        // places between two calls, and a page could repeat or miss one.
        std::sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
            return a->LastUpdated != b->LastUpdated ? a->LastUpdated > b->LastUpdated
                                                    : a->ThreadId > b->ThreadId;
        });
        PaginatedThreadHistory page;
        // With 45 rows and a count of 20, offset 20 gives rows 20 to 39 and HasMore is true (40 <
        // 45); offset 40 gives the last five and HasMore is false. An offset past the end gives an
        // empty page.
        for (std::size_t i = offset; i < rows.size() && i < offset + count; ++i) {
            ThreadHistoryDTO row;
            row.ThreadId = rows[i]->ThreadId;
            row.Title = rows[i]->Title;
            row.LastUpdated = rows[i]->LastUpdated;
            if (search) {
                row.MatchSnippet = rows[i]->Title;
                row.MatchSource = "title";
            }
            page.Items.push_back(std::move(row));
        }
        page.HasMore = offset + count < rows.size();
        return page;
    }

    // LastUpdated stays as it is, so a renamed thread keeps its place in the history.
    bool Rename(int threadId, const std::string& title) {
        std::lock_guard lock(mutex_);
        const auto found = threads_.find(threadId);
        if (found == threads_.end()) return false;
        found->second.Title = title;
        return true;
    }

    // nextId_ is not lowered, so the id of a deleted thread is not given to a new one before the
    // next Reset.
    bool Delete(int threadId) {
        std::lock_guard lock(mutex_);
        return threads_.erase(threadId) > 0;
    }

    // Adds the question and its answer to the thread (a new one when there is none); the thread
    // id, or nothing when the given thread does not exist.
    std::optional<int> AddExchange(std::optional<int> threadId, const std::string& question,
                                   MessageDTO answer) {
        // Creating, finding and filling the thread happen under one lock, so no delete can slip in
        // between.
        std::lock_guard lock(mutex_);
        if (!threadId) {
            SampleThread created;
            created.ThreadId = nextId_++;
            created.Title = question.substr(0, 60);
            created.Messages = std::vector<MessageDTO>{};
            threadId = created.ThreadId;
            threads_[created.ThreadId] = std::move(created);
        }
        // Fails only for an id the caller passed in, since a thread created above is already in
        // the map. Nothing has been changed at that point.
        const auto found = threads_.find(*threadId);
        if (found == threads_.end()) return std::nullopt;
        auto& thread = found->second;
        // A sample thread may come without a message list and gets one with its first exchange.
        if (!thread.Messages) thread.Messages.emplace();
        thread.Messages->emplace_back(MessageRole::User, question);
        thread.Messages->push_back(std::move(answer));
        // The new time is what brings the thread forward in the newest-first history.
        thread.LastUpdated = Runtime::DateTime::UtcNow();
        return threadId;
    }

    // Counts before returning, so the first number is 1. A send takes its number before the thread
    // is looked up, so one that ends in 404 still uses it up.
    int NextMessageId() {
        std::lock_guard lock(mutex_);
        return ++messageCount_;
    }

private:
    SampleThreads samples_;
    mutable std::mutex mutex_;
    std::map<int, SampleThread> threads_;
    int nextId_ = 1;
    // Not touched by Reset, so message ids go on rising across resets within one run.
    int messageCount_ = 0;
};

// The lines of one answer, in order, ending with the end line.
std::vector<std::string> AnswerLines(const SampleAnswer& sample, const std::string& question,
                                     int messageId, int threadId) {
    std::vector<std::string> lines;
    const auto type = [](MessageType value) { return static_cast<int>(value); };
    // The first item carries no Text; it tells the client the message id before any content
    // arrives.
    lines.push_back(ItemLine({{"Type", type(MessageType::Event)}, {"MessageId", messageId}}));
    for (const auto& phase : sample.Phases) {
        boost::json::object event{{StreamFormat::EventKindMember, StreamFormat::ProgressKind},
                                  {StreamFormat::PhaseMember, phase.Phase}};
        if (!phase.Payload.is_null()) event[StreamFormat::PayloadMember] = phase.Payload;
        lines.push_back(ItemLine({{"Type", type(MessageType::Event)}, {"Text", EventText(event)}}));
    }
    // The send handler stores an answer built by the same formula. Change both together, or the
    // reloaded thread will differ from what was streamed.
    const std::string text = "**" + question + "**\n\n" + sample.Text;
    // A step of zero would leave `at` where it is and the loop would never end.
    const auto step = static_cast<std::size_t>(std::max(1, sample.DeltaLength));
    for (std::size_t at = 0; at < text.size();) {
        // With a step of 4 and a two-byte letter at bytes 3 and 4, end moves from 4 to 5, so this
        // delta is five bytes long and the next starts on a whole character.
        std::size_t end = std::min(text.size(), at + step);
        // Never cut a UTF-8 sequence: continuation bytes stay with their lead byte.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        lines.push_back(
            ItemLine({{"Type", type(MessageType::Delta)}, {"Text", text.substr(at, end - at)}}));
        at = end;
    }
    if (sample.ExtraMessage.is_object()) lines.push_back(ItemLine(sample.ExtraMessage.as_object()));
    // Repeats the whole text in one event, so the complete answer does not depend on joining the
    // deltas.
    lines.push_back(
        ItemLine({{"Type", type(MessageType::Event)},
                  {"Text", EventText({{StreamFormat::EventKindMember, StreamFormat::FinalTextKind},
                                      {StreamFormat::FinalTextMember, text}})}}));
    lines.push_back(ItemLine({{AnswerStream::EndMember, true},
                              {AnswerStream::ThreadIdMember, threadId},
                              {AnswerStream::MessageIdMember, messageId}}));
    return lines;
}

// The sample answer made `deltas` deltas of four characters long: its text repeated, whole
// characters only.
SampleAnswer Lengthened(const SampleAnswer& sample, int deltas) {
    constexpr int DeltaLength = 4;
    SampleAnswer longer = sample;
    longer.DeltaLength = DeltaLength;
    // Three deltas ask for 12 bytes. The question heading that AnswerLines puts in front is not
    // counted and adds to the stream.
    const std::size_t length = static_cast<std::size_t>(deltas) * DeltaLength;
    // An empty unit would never let the loop below reach the length, so a placeholder word stands
    // in for it.
    const std::string& unit = sample.Text.empty() ? std::string("text ") : sample.Text;
    longer.Text.clear();
    while (longer.Text.size() < length) longer.Text += unit;
    // Steps back to the lead byte of a character the cut would split, and that character is
    // dropped. If the text is exactly `length` bytes long, the index reads the string's
    // terminating null, which is no continuation byte, and nothing is lost.
    std::size_t end = length;
    while (end > 0 && (static_cast<unsigned char>(longer.Text[end]) & 0xC0) == 0x80) --end;
    longer.Text.resize(end);
    return longer;
}

void StreamLines(httplib::Response& response, std::vector<std::string> lines,
                 TestControl::StreamSettings settings) {
    response.status = 200;
    struct Progress {
        std::vector<std::string> Lines;
        std::size_t Next = 0;
    };
    // The provider is called again for each piece after StreamLines has returned, so the lines and
    // the position live on the heap, shared by any copies of the callback.
    auto progress = std::make_shared<Progress>(Progress{std::move(lines)});
    response.set_chunked_content_provider(
        std::string(AnswerStream::ContentType),
        [progress, settings](std::size_t, httplib::DataSink& sink) {
            // A negative value switches this off; 0 ends the connection before the first line, and
            // 3 ends it after three lines.
            if (settings.StopAfterItems >= 0 &&
                progress->Next >= static_cast<std::size_t>(settings.StopAfterItems)) {
                return false;  // the connection ends without the closing chunk
            }
            if (progress->Next >= progress->Lines.size()) {
                // Tells httplib that the body is complete, so that it sends the closing chunk.
                sink.done();
                return true;
            }
            // The pause comes before each line, the first one included, and holds the thread that
            // serves this connection.
            std::this_thread::sleep_for(settings.Pace);
            const auto& line = progress->Lines[progress->Next++];
            // One call sends one line. A failed write, as when the client has gone, returns false
            // and ends the stream.
            return sink.write(line.data(), line.size());
        });
}

// The text goes out without being parsed or checked, so a sample file has to hold valid JSON
// itself.
void WriteJsonText(httplib::Response& response, const std::string& text) {
    response.status = 200;
    response.set_content(text, "application/json; charset=utf-8");
}

void AddChatRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    const auto answer = std::make_shared<const SampleAnswer>(
        ReadSample<SampleAnswer>(context.Data, "chat/answer.json"));
    const auto threads =
        std::make_shared<ChatThreads>(ReadSample<SampleThreads>(context.Data, "chat/threads.json"));
    // The weak pointer keeps the registered callback from extending the life of the store; once
    // the store is gone, a reset does nothing here.
    auth->Control().OnReset([weak = std::weak_ptr<ChatThreads>(threads)] {
        if (const auto alive = weak.lock()) alive->Reset();
    });
    // A missing file gives an empty list, or null for the figures, instead of an error. The text
    // is captured by the handlers, so later edits to the file are not seen.
    const auto trending = context.Data.ReadText("chat/trending.json").value_or("[]");
    const auto suggestions = context.Data.ReadText("chat/suggestions.json").value_or("[]");
    const auto figures = context.Data.ReadText("chat/figures.json").value_or("null");
    using Member = const DevUser&;
    using Request = const httplib::Request&;
    using Response = httplib::Response&;

    auth->MountAuthorized(ApiRoutes::ChatSend, [auth, answer, threads](Member, Request request,
                                                                       Response response) {
        const auto body = JsonAnswer::Read<UI::Shared::Payloads::ChatSendBody>(request, response);
        if (!body) return;
        if (!body->text || body->text->empty()) {
            JsonAnswer::Error(response, 400, "The question is empty.");
            return;
        }
        std::optional<int> threadId;
        // Without the parameter the send opens a new thread. A malformed one is refused, because
        // otherwise the question would land in a new thread unnoticed.
        if (request.has_param(std::string(AnswerStream::ThreadIdQuery))) {
            threadId = IntQuery(request, std::string(AnswerStream::ThreadIdQuery));
            if (!threadId) {
                JsonAnswer::Error(response, 400, "The thread id is not a number.");
                return;
            }
        }
        // Taken once per send, so the length and the pacing of an answer come from the same
        // settings even if the control changes while it streams.
        const auto settings = auth->Control().Stream();
        const SampleAnswer sample =
            settings.Deltas > 0 ? Lengthened(*answer, settings.Deltas) : *answer;
        const int messageId = sample.MessageIdBase + threads->NextMessageId();
        MessageDTO stored(MessageRole::Assistant, "**" + *body->text + "**\n\n" + sample.Text);
        stored.MessageId = messageId;
        // Has to precede the streaming: the end line needs the id of a new thread, and a 404 can
        // only be sent before the stream begins. The thread therefore holds the whole answer even
        // when StopAfterItems cuts the stream short.
        const auto assigned = threads->AddExchange(threadId, *body->text, std::move(stored));
        if (!assigned) {
            JsonAnswer::Error(response, 404, "No such thread.");
            return;
        }
        StreamLines(response, AnswerLines(sample, *body->text, messageId, *assigned), settings);
    });

    auth->MountAuthorized(
        ApiRoutes::ChatThreadMessages, [threads](Member, Request request, Response response) {
            const auto threadId = IntQuery(request, "threadId");
            if (!threadId) {
                JsonAnswer::Error(response, 400, "The thread id is not a number.");
                return;
            }
            const auto messages = threads->Messages(*threadId);
            if (!messages || !*messages) {
                WriteJsonText(response, "null");  // an unknown or empty thread
                return;
            }
            JsonAnswer::Write(response, **messages);
        });

    auth->MountAuthorized(
        ApiRoutes::ChatThreadHistory, [threads](Member, Request request, Response response) {
            // A missing or malformed offset or count falls back to its default rather than giving
            // a 400.
            const auto offset = IntQuery(request, "offset").value_or(0);
            const auto count = IntQuery(request, "count").value_or(kPageSize);
            JsonAnswer::Write(response, threads->Page(static_cast<std::size_t>(offset),
                                                      static_cast<std::size_t>(count)));
        });

    auth->MountAuthorized(
        ApiRoutes::ChatSearchThreads, [threads](Member, Request request, Response response) {
            // The page size is fixed here, and a count in the request is ignored. A missing query
            // arrives as an empty string and so matches all threads.
            const auto offset = IntQuery(request, "offset").value_or(0);
            JsonAnswer::Write(response, threads->Page(static_cast<std::size_t>(offset), kPageSize,
                                                      request.get_param_value("query")));
        });

    auth->MountAuthorized(
        ApiRoutes::ChatRenameThread, [threads](Member, Request request, Response response) {
            const auto body = JsonAnswer::Read<RenameThreadDTO>(request, response);
            if (!body) return;
            // Only a title made up entirely of blanks is refused; others are stored as sent, with
            // outer blanks kept.
            if (body->NewTitle.find_first_not_of(" \t\r\n") == std::string::npos) {
                JsonAnswer::Error(response, 400, "The title is empty.");
                return;
            }
            response.status = threads->Rename(body->ThreadId, body->NewTitle) ? 204 : 404;
        });

    auth->MountAuthorized(ApiRoutes::ChatDeleteThread,
                          [threads](Member, Request request, Response response) {
                              // The id comes from the path, as the first capture group of the
                              // route's pattern.
                              const int threadId = std::stoi(request.matches[1].str());
                              response.status = threads->Delete(threadId) ? 204 : 404;
                          });

    const auto trendingHandler = [trending](Member, Request, Response response) {
        WriteJsonText(response, trending);
    };
    auth->MountAuthorized(ApiRoutes::TopicTrending, trendingHandler);
    auth->MountAuthorized(ApiRoutes::ChatTrendingTopics, trendingHandler);

    auth->MountAuthorized(ApiRoutes::ChatSuggestions,
                          [suggestions](Member, Request request, Response response) {
                              // The body is read only to refuse a malformed one; the suggestions
                              // are the same whatever the messages say.
                              if (!JsonAnswer::Read<std::vector<MessageDTO>>(request, response))
                                  return;
                              WriteJsonText(response, suggestions);
                          });

    // The request is not looked at, so both routes below return the same annotations for whichever
    // figure is asked for.
    const auto figureHandler = [figures](Member, Request, Response response) {
        WriteJsonText(response, figures);
    };
    auth->MountAuthorized(ApiRoutes::FigureAnnotations, figureHandler);
    auth->MountAuthorized(ApiRoutes::FigureAnnotationsByLocation, figureHandler);
}

const RouteArea kChatRoutes("chat", AddChatRoutes);

}  // namespace

}  // namespace Velmora::DevServer
