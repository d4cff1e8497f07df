/*
 * Runs one HTTP exchange through libcurl, from the setup of the easy handle to the last body byte
 * read. The constructor configures the handle, StartAsync gives it to the shared I/O thread, and
 * curl's callbacks there parse headers, queue body chunks and report the end, while the caller
 * takes the chunks out through ReadAsync. Both sides meet in phase_, guarded by mutex_: whoever
 * moves it out of AwaitingHeaders settles the response task, and the others back off. Results are
 * posted to the target captured by the waiting side, after the lock is released.
 */
#include "runtime/http/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <stdexcept>

#include "runtime/http/CurlResponseContent.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/RedirectPolicy.h"
#include "runtime/tasks/TaskCanceledException.h"

namespace Velmora::Runtime {

namespace {

// The reader may lag this far behind before the transfer pauses, and resumes below the low mark.
constexpr std::size_t PauseAboveBytes = 1024 * 1024;
// The gap between the two marks keeps a reader that takes small pieces from pausing and resuming
// the transfer on each read.
constexpr std::size_t ResumeBelowBytes = 256 * 1024;

// Gives an empty view for text made of blanks alone, which is how OnHeaderLine recognises the end
// of a header block.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           HttpHeaders::NameEquals(text.substr(0, prefix.size()), prefix);
}

// Picks the collection BuildResponse files a header under: Content-Type and Expires go to the
// content, Server to the response.
bool IsContentHeader(std::string_view name) {
    return StartsWithIgnoreCase(name, "Content-") || HttpHeaders::NameEquals(name, "Expires") ||
           HttpHeaders::NameEquals(name, "Last-Modified") || HttpHeaders::NameEquals(name, "Allow");
}

bool IsFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string HeaderLine(const std::string& name, const std::string& value) {
    // "Name;" is how curl is told to send a header with an empty value.
    return value.empty() ? name + ";" : name + ": " + value;
}

std::exception_ptr Canceled(const char* message) {
    return std::make_exception_ptr(TaskCanceledException(message));
}

}  // namespace

CurlTransfer::CurlTransfer(std::shared_ptr<HttpRequestMessage> request, std::string requestBody,
                           CurlTransferOptions options)
    : request_(std::move(request)),
      requestBody_(std::move(requestBody)),
      options_(options),
      id_(CurlMulti::Shared().NextId()),
      easy_(curl_easy_init()),
      errorBuffer_(CURL_ERROR_SIZE, '\0') {
    if (easy_ == nullptr) throw HttpRequestException("libcurl could not create a transfer");
    // The destructor does not run for an object whose constructor throws, so the handle and any
    // header list are released here.
    try {
        Configure();
    } catch (...) {
        curl_slist_free_all(headerList_);
        curl_easy_cleanup(easy_);
        throw;
    }
}

// The handle goes first because it still points to the header list, which curl does not copy.
CurlTransfer::~CurlTransfer() {
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headerList_);
}

void CurlTransfer::Configure() {
    curl_easy_setopt(easy_, CURLOPT_URL, request_->RequestUri().c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Signals would disturb the other threads of the process, so curl must not use them for
    // time-outs.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // curl writes its detailed messages here during the transfer, so the buffer must live as long
    // as the handle. ErrorText reads it.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_.data());
    // Certificates and host names are always verified; there is no switch to turn it off.
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    // Proxies come from the environment (http_proxy, https_proxy, no_proxy), which curl reads
    // by itself, else from the desktop (options_.Proxy); credentials in the proxy address are
    // answered with any scheme the proxy asks. The address is never logged.
    if (options_.Proxy) curl_easy_setopt(easy_, CURLOPT_PROXY, options_.Proxy->c_str());
    // With several schemes allowed, curl has to learn from the proxy which one to use, so a 407
    // can reach the header callback before the real answer.
    curl_easy_setopt(easy_, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    // A proxy's 200 answer to CONNECT would otherwise reach HeaderCallback and be taken for the
    // response.
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (options_.AllowAutoRedirect) {
        // curl follows redirects itself; OnHeaderBlockEnd can only refuse one. Going past the
        // maximum ends the transfer with an error, which OnDone turns into a failed request.
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, options_.MaxAutomaticRedirections);
        // A redirect never leaves https for plain http.
        const bool secure = StartsWithIgnoreCase(request_->RequestUri(), "https:");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    }
    // The callbacks get a bare pointer. The owner reference that StartAsync passes to CurlMulti
    // keeps the object alive while curl may use it.
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::HeaderCallback);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::WriteCallback);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    ConfigureMethodAndBody();
    ConfigureHeaders();
}

void CurlTransfer::ConfigureMethodAndBody() {
    const HttpMethod method = request_->Method();
    // A POST counts as having a body even without content, so that it goes out as a POST of length
    // 0.
    const bool hasBody = request_->Content() != nullptr || method == HttpMethod::Post;
    if (method == HttpMethod::Head) {
        // Makes curl send HEAD and expect no body after the headers. Content set on such a request
        // is not sent.
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        return;
    }
    if (hasBody) {
        // curl keeps the pointer rather than a copy, so it must point into requestBody_, which
        // stays unchanged for the life of the transfer. The explicit size lets the body contain
        // zero bytes.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(requestBody_.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, requestBody_.data());
    }
    // POSTFIELDS turns the request into a POST, so a GET or PUT with a body needs its own name put
    // back. A plain GET and a POST are already right; a DELETE without content gets its name
    // alone. curl copies this string, so a temporary will do.
    if (method != HttpMethod::Post && (hasBody || method != HttpMethod::Get)) {
        curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, std::string(ToString(method)).c_str());
    }
}

// Gathers the lines from the request and its content into one list for curl. Content-Length is
// left out of both, since curl writes its own from the body size.
void CurlTransfer::ConfigureHeaders() {
    std::vector<std::string> lines;
    std::optional<std::string> acceptEncoding;
    for (const auto& [name, value] : request_->Headers().Entries()) {
        // Kept out of the list because curl decodes the body only when asked through its own
        // option. Two entries "gzip" and "br" are joined to "gzip, br".
        if (HttpHeaders::NameEquals(name, "Accept-Encoding")) {
            acceptEncoding = acceptEncoding ? *acceptEncoding + ", " + value : value;
        } else if (!HttpHeaders::NameEquals(name, "Content-Length")) {
            lines.push_back(HeaderLine(name, value));
        }
    }
    if (const auto& content = request_->Content()) {
        for (const auto& [name, value] : content->Headers().Entries()) {
            if (!HttpHeaders::NameEquals(name, "Content-Length"))
                lines.push_back(HeaderLine(name, value));
        }
        // Without a Content-Type of its own, curl would label a body as a web form.
        if (!content->Headers().Contains("Content-Type")) lines.emplace_back("Content-Type:");
    }
    // curl's own defaults that callers did not ask for: no "Expect: 100-continue" round trip,
    // no "Accept: */*".
    if (!request_->Headers().Contains("Expect")) lines.emplace_back("Expect:");
    // A name with a colon and nothing after it removes curl's own header, unlike the "Name;" form
    // in HeaderLine, which sends an empty one.
    if (!request_->Headers().Contains("Accept")) lines.emplace_back("Accept:");
    for (const auto& line : lines) {
        // A failed append returns null and leaves the old list as it was, so headerList_ is
        // replaced only after the check and the constructor can still free it.
        curl_slist* appended = curl_slist_append(headerList_, line.c_str());
        if (appended == nullptr) throw HttpRequestException("libcurl could not store a header");
        headerList_ = appended;
    }
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
    // "" asks for every encoding curl can decode (brotli, gzip, deflate, zstd) and has curl
    // decode the body, so readers always see the plain bytes.
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, acceptEncoding ? acceptEncoding->c_str() : "");
}

// Needs the object to be held by a shared_ptr. The completion, target and phase are stored before
// the token is registered, because a token that is already cancelled runs CancelBeforeHeaders
// inside Register, and that method uses all three.
Task<std::shared_ptr<HttpResponseMessage>> CurlTransfer::StartAsync(CancellationToken token) {
    TaskCompletionSource<std::shared_ptr<HttpResponseMessage>> completion;
    {
        std::lock_guard lock(mutex_);
        headersCompletion_ = completion;
        headersTarget_ = CompletionTarget::Current();
        phase_ = Phase::AwaitingHeaders;
    }
    // Done without the lock, since the callback takes mutex_ and may run right here. The weak
    // reference keeps a long-lived token from holding on to the transfer.
    auto registration = token.Register([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->CancelBeforeHeaders();
    });
    {
        std::lock_guard lock(mutex_);
        // Already cancelled: the registration ran the cancellation at once.
        if (phase_ != Phase::AwaitingHeaders) return completion.Task();
        headersCancellation_ = std::move(registration);
    }
    // Comes last: once the I/O thread has the handle, callbacks may arrive at any moment and
    // expect AwaitingHeaders.
    CurlMulti::Shared().Start(id_, easy_, shared_from_this(), [this](int code) { OnDone(code); });
    return completion.Task();
}

void CurlTransfer::CancelBeforeHeaders() {
    std::optional<TaskCompletionSource<std::shared_ptr<HttpResponseMessage>>> completion;
    {
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::AwaitingHeaders) return;
        // Changed before Stop, so a callback that still comes in has no effect: DeliverHeaders
        // returns early and OnBodyData answers 0.
        phase_ = Phase::Aborted;
        completion = std::exchange(headersCompletion_, std::nullopt);
    }
    // OnDone does not run after Stop, so the response task has to be failed here.
    CurlMulti::Shared().Stop(id_);
    headersTarget_->Post([completion = *completion]() mutable {
        completion.TrySetException(Canceled("The request was canceled."));
    });
}

// curl calls this once per complete header line, the closing blank line included. The data has no
// terminating zero, so the length must be passed along.
std::size_t CurlTransfer::HeaderCallback(char* data, std::size_t size, std::size_t count,
                                         void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->OnHeaderLine(std::string_view(data, size * count));
    // Taking less than the whole line stops the transfer: curl must not follow a redirect that
    // was refused.
    return transfer->stoppedAtRedirect_ ? 0 : size * count;
}

std::size_t CurlTransfer::WriteCallback(char* data, std::size_t size, std::size_t count,
                                        void* self) {
    return static_cast<CurlTransfer*>(self)->OnBodyData(data, size * count);
}

// Sorts one line into status_, reason_ or receivedHeaders_. The order of the tests matters: a
// folded line is recognised before the search for a colon, because its text may contain one.
void CurlTransfer::OnHeaderLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
        OnHeaderBlockEnd();
    } else if (StartsWithIgnoreCase(trimmed, "HTTP/")) {
        // A new status line starts a new header block (after 1xx answers and redirects).
        receivedHeaders_.clear();
        reason_.clear();
        const auto codeStart = trimmed.find(' ');
        const std::string_view rest = codeStart == std::string_view::npos
                                          ? std::string_view()
                                          : trimmed.substr(codeStart + 1);
        // For "HTTP/1.1 404 Not Found" rest is "404 Not Found": the first three characters give
        // 404, and the text from index 4 gives the reason. "HTTP/2 200" leaves the reason empty.
        // Without digits from_chars changes nothing, so status_ stays 0.
        status_ = 0;
        std::from_chars(rest.data(), rest.data() + std::min<std::size_t>(rest.size(), 3), status_);
        if (rest.size() > 4) reason_ = std::string(Trim(rest.substr(4)));
    } else if ((line.front() == ' ' || line.front() == '\t') && !receivedHeaders_.empty()) {
        receivedHeaders_.back().second += " " + std::string(trimmed);  // folded continuation
    } else if (const auto colon = trimmed.find(':'); colon != std::string_view::npos) {
        // Only the first colon splits the line, so "X-Time: 10:20" keeps "10:20" as its value. A
        // line without a colon is ignored.
        receivedHeaders_.emplace_back(std::string(Trim(trimmed.substr(0, colon))),
                                      std::string(Trim(trimmed.substr(colon + 1))));
    }
}

// Decides whether the block just ended is the response or whether curl will go on to another
// answer. Returning without DeliverHeaders means waiting for the next block.
void CurlTransfer::OnHeaderBlockEnd() {
    if (status_ >= 100 && status_ < 200) return;  // an interim answer; the real one follows
    // curl sends proxy credentials once the proxy's first 407 named its scheme: that answer is
    // not the response when there are credentials to send.
    if (status_ == 407 && !proxyChallenged_ && ProxyHasCredentials()) {
        // Set once per transfer, so a second 407 is delivered as the response.
        proxyChallenged_ = true;
        return;
    }
    const auto location = std::find_if(
        receivedHeaders_.begin(), receivedHeaders_.end(),
        [](const auto& header) { return HttpHeaders::NameEquals(header.first, "Location"); });
    if (options_.AllowAutoRedirect && IsFollowedRedirect(status_) &&
        location != receivedHeaders_.end()) {
        const char* current = nullptr;
        // After an earlier redirect the answer comes from another address than the one in
        // request_, so each hop is judged from the address curl used last.
        curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &current);
        if (RedirectPolicy::MayFollow(*request_, current != nullptr ? current : "",
                                      location->second)) {
            // curl moves on by itself, and the next status line clears what was collected here.
            return;
        }
        stoppedAtRedirect_ = true;  // the redirect answer is the response, without its body
    }
    DeliverHeaders();
}

bool CurlTransfer::ProxyHasCredentials() const {
    std::string proxy;
    // A proxy set in the options replaces the environment entirely, even when it names none.
    if (options_.Proxy) {
        proxy = *options_.Proxy;
    } else {
        // Named arrays rather than lists made inside the condition: the list's elements would
        // be gone before the loop reads them.
        static constexpr std::array<const char*, 2> secureNames{"https_proxy", "HTTPS_PROXY"};
        // HTTP_PROXY in capitals is missing on purpose: curl ignores it as well, because in CGI
        // programs a request's Proxy header can set it.
        static constexpr std::array<const char*, 1> plainNames{"http_proxy"};
        const bool secure = StartsWithIgnoreCase(request_->RequestUri(), "https:");
        for (const char* name : secure ? std::span<const char* const>(secureNames)
                                       : std::span<const char* const>(plainNames)) {
            if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
                proxy = value;
                break;
            }
        }
        if (proxy.empty()) {
            for (const char* name : {"all_proxy", "ALL_PROXY"}) {
                if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
                    proxy = value;
                    break;
                }
            }
        }
    }
    const auto scheme = proxy.find("://");
    const auto start = scheme == std::string::npos ? 0 : scheme + 3;
    const auto authority = std::string_view(proxy).substr(start, proxy.find('/', start) - start);
    return authority.find('@') != std::string_view::npos;
}

std::shared_ptr<HttpResponseMessage> CurlTransfer::BuildResponse() {
    auto response = std::make_shared<HttpResponseMessage>(static_cast<HttpStatusCode>(status_));
    response->SetReasonPhrase(reason_);
    response->SetRequestMessage(request_);
    HttpHeaders contentHeaders;
    // Needs a pass of its own, because Content-Length may come before the Content-Encoding that
    // makes it wrong. "identity" means the body was not encoded, so its length is kept.
    bool decoded = false;
    for (const auto& [name, value] : receivedHeaders_) {
        if (HttpHeaders::NameEquals(name, "Content-Encoding") && value != "identity")
            decoded = true;
    }
    for (const auto& [name, value] : receivedHeaders_) {
        // curl hands over the decoded body, so the encoding and the encoded length no longer
        // describe it.
        if (decoded && (HttpHeaders::NameEquals(name, "Content-Encoding") ||
                        HttpHeaders::NameEquals(name, "Content-Length"))) {
            continue;
        }
        try {
            (IsContentHeader(name) ? contentHeaders : response->Headers()).Add(name, value);
        } catch (const std::invalid_argument&) {
            // A malformed header line from the server is left out.
        }
    }
    // The content holds the transfer through its lease, so a response that is dropped unread stops
    // the transfer.
    response->SetContent(
        std::make_shared<CurlResponseContent>(shared_from_this(), std::move(contentHeaders)));
    return response;
}

// Called at the end of a header block, with body data and at a successful end; the first call to
// find AwaitingHeaders delivers, and later ones do nothing.
void CurlTransfer::DeliverHeaders() {
    {
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::AwaitingHeaders) return;
    }
    auto response = BuildResponse();
    std::optional<TaskCompletionSource<std::shared_ptr<HttpResponseMessage>>> completion;
    CancellationRegistration registration;
    {
        std::lock_guard lock(mutex_);
        // A cancellation may have come in while the response was built without the lock. The
        // response is then dropped, and since it is declared outside this block, its Abort can
        // take mutex_ and finds nothing to stop.
        if (phase_ != Phase::AwaitingHeaders) return;
        phase_ = Phase::Streaming;
        completion = std::exchange(headersCompletion_, std::nullopt);
        // Moved out so that Reset runs without the lock, which CancelBeforeHeaders takes too.
        registration = std::move(headersCancellation_);
    }
    // From here on only body reads observe cancellation (their own tokens).
    registration.Reset();
    headersTarget_->Post([completion = *completion, response = std::move(response)]() mutable {
        completion.TrySetResult(std::move(response));
    });
}

std::size_t CurlTransfer::OnBodyData(const char* data, std::size_t size) {
    // Matters when a 407 was set aside but curl did not retry: its body shows that it is the final
    // answer.
    DeliverHeaders();
    std::unique_lock lock(mutex_);
    if (phase_ != Phase::Streaming) return 0;  // aborted: tells curl to stop
    // Pausing takes none of the data; curl passes the same piece again after Resume. As the test
    // comes before the append, the buffer can overshoot by one piece: at 1048575 bytes another
    // 16384 are still taken, giving 1064959.
    if (buffered_ >= PauseAboveBytes) {
        // A reader may post Resume before curl has seen the pause, but that command waits for the
        // I/O thread, which is still in this callback.
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    chunks_.emplace_back(data, size);
    buffered_ += size;
    WakeReader(lock);
    return size;
}

// Puts curl's detailed message in brackets after the general one. The buffer starts zero-filled,
// so it reads as empty until curl writes to it.
std::string CurlTransfer::ErrorText(int curlCode) const {
    std::string text = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    const std::string detail(errorBuffer_.data());
    if (!detail.empty() && detail != text) text += " (" + detail + ")";
    return text;
}

// Fails the response task if no headers were delivered, or else ends the body. In the Aborted
// phase nothing is left to do, as the cancelling side has settled the waiting task.
void CurlTransfer::OnDone(int curlCode) {
    // Refusing a redirect made HeaderCallback return 0, which curl reports as an error although
    // the response is complete.
    if (stoppedAtRedirect_) curlCode = CURLE_OK;
    if (curlCode == CURLE_OK) DeliverHeaders();
    std::unique_lock lock(mutex_);
    if (phase_ == Phase::AwaitingHeaders) {
        phase_ = Phase::Finished;
        auto completion = std::exchange(headersCompletion_, std::nullopt);
        auto registration = std::move(headersCancellation_);
        lock.unlock();
        registration.Reset();
        auto failure = std::make_exception_ptr(
            HttpRequestException("The request failed: " + ErrorText(curlCode)));
        headersTarget_->Post(
            [completion = *completion, failure]() mutable { completion.TrySetException(failure); });
    } else if (phase_ == Phase::Streaming) {
        phase_ = Phase::Finished;
        if (curlCode != CURLE_OK) {
            // Stored rather than posted, so the reader first gets all chunks that arrived and
            // meets the error after them.
            bodyError_ = std::make_exception_ptr(
                HttpRequestException("The response ended prematurely: " + ErrorText(curlCode)));
        }
        WakeReader(lock);
    }
}

// Expects the lock held and returns with it released, so callers must not touch guarded fields
// afterwards. The waiter carries no data; it only tells ReadAsync to try again.
void CurlTransfer::WakeReader(std::unique_lock<std::mutex>& lock) {
    auto waiter = std::exchange(readWaiter_, std::nullopt);
    auto target = readTarget_;
    lock.unlock();
    if (waiter) target->Post([waiter = *waiter]() mutable { waiter.TrySetResult(); });
}

// Never waits: it returns bytes, the end, or a waiter to await. After an abort it throws, even if
// chunks are still queued.
CurlTransfer::ReadAttempt CurlTransfer::TryRead(std::span<std::uint8_t> buffer) {
    ReadAttempt attempt;
    bool resume = false;
    {
        std::lock_guard lock(mutex_);
        if (phase_ == Phase::Aborted) std::rethrow_exception(Canceled("The response was aborted."));
        // Must be answered here, as a count of 0 further down would be taken for a lack of data.
        if (buffer.empty()) {
            attempt.Ended = true;
            return attempt;
        }
        // With a 10-byte buffer and chunks of 4 and 16 bytes, this takes 4, drops the first chunk,
        // then takes 6 and leaves chunkOffset_ at 6.
        while (attempt.Count < buffer.size() && !chunks_.empty()) {
            const std::string& chunk = chunks_.front();
            const std::size_t count =
                std::min(buffer.size() - attempt.Count, chunk.size() - chunkOffset_);
            std::copy_n(chunk.data() + chunkOffset_, count, buffer.data() + attempt.Count);
            attempt.Count += count;
            chunkOffset_ += count;
            buffered_ -= count;
            if (chunkOffset_ == chunk.size()) {
                chunks_.pop_front();
                chunkOffset_ = 0;
            }
        }
        // Clearing the flag under the lock gives one Resume per pause; the command itself is
        // posted after the lock is released.
        if (paused_ && buffered_ <= ResumeBelowBytes) {
            paused_ = false;
            resume = true;
        }
        if (attempt.Count == 0) {
            if (phase_ == Phase::Finished) {
                if (bodyError_) std::rethrow_exception(bodyError_);
                attempt.Ended = true;
            } else {
                // Set under the same lock that found the queue empty, so a chunk arriving now
                // cannot be missed. There is room for one waiter, so reads must not overlap.
                readWaiter_.emplace();
                readTarget_ = CompletionTarget::Current();
                attempt.Waiter = readWaiter_;
            }
        }
    }
    if (resume) CurlMulti::Shared().Resume(id_);
    return attempt;
}

// The buffer must stay valid until the task completes, since it is filled after a wait as well. A
// result of 0 means the end of the body, or an empty buffer.
Task<std::size_t> CurlTransfer::ReadAsync(std::span<std::uint8_t> buffer, CancellationToken token) {
    auto self = shared_from_this();
    for (;;) {
        if (token.IsCancellationRequested()) {
            Abort();
            throw TaskCanceledException("The read was canceled.");
        }
        ReadAttempt attempt = TryRead(buffer);
        if (!attempt.Waiter) co_return attempt.Count;
        // Registered after TryRead has stored the waiter, so a token cancelled in between makes
        // Abort fail that waiter and the await below throws.
        auto registration = token.Register([weak = weak_from_this()] {
            if (auto transfer = weak.lock()) transfer->Abort();
        });
        co_await attempt.Waiter->Task();
    }
}

// Acts only while the body is streaming: earlier, CancelBeforeHeaders is in charge, and a finished
// body stays readable from the buffer.
void CurlTransfer::Abort() {
    std::unique_lock lock(mutex_);
    if (phase_ != Phase::Streaming) return;
    phase_ = Phase::Aborted;
    auto waiter = std::exchange(readWaiter_, std::nullopt);
    auto target = readTarget_;
    lock.unlock();
    CurlMulti::Shared().Stop(id_);
    if (waiter) {
        target->Post([waiter = *waiter]() mutable {
            waiter.TrySetException(Canceled("The read was canceled."));
        });
    }
}

}  // namespace Velmora::Runtime
