#include "server/web_server.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <utility>  // before Asio, which needs std::exchange
#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "answers/options.h"
#include "answers/serve_options.h"
#include "charts/utf8_text.h"
#include "hopwise/bounds.h"
#include "hopwise/coverage.h"
#include "server/page_files.h"
#include "server/web_api.h"

namespace hopwise::web {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// A streamed answer's pieces wait here for the socket; the computing thread waits when this much is unsent.
constexpr std::size_t kStreamBufferBytes = 256 * 1024;
// Once the answer is sent, what a client still sends (a refused body) is read and dropped, this much for this
// long, so that closing does not reset the connection before the client has read the answer.
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr auto kLinger = std::chrono::seconds(2);
// How often an idle server gives the memory its answers used back to the system.
constexpr auto kTrimInterval = std::chrono::seconds(2);
// What a client that asks before sending its body is told when the body will be read.
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::size_t kBytesPerKib = 1024;
constexpr std::size_t kBytesPerMib = 1024 * kBytesPerKib;

// A fixed number of threads taking jobs in turn. How many jobs may wait is the callers' to bound (Slots).
class Workers {
 public:
  explicit Workers(std::size_t threads) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Workers() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Post(std::function<void()> job) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    changed_.notify_one();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) return;  // stopping, and every job taken
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::vector<std::thread> threads_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
};

// A count of answers let in at once (computing, waiting to, or being sent), and the hold of one of them.
class Slots {
 public:
  explicit Slots(int most) : most_(std::max(most, 1)) {}
  [[nodiscard]] bool Take() {
    int used = used_.load();
    while (used < most_) {
      if (used_.compare_exchange_weak(used, used + 1)) return true;
    }
    return false;
  }
  void Give() { used_.fetch_sub(1); }
  [[nodiscard]] int Used() const { return used_.load(); }

 private:
  const int most_;
  std::atomic<int> used_{0};
};

struct SlotHold {
  explicit SlotHold(Slots& slots) : slots_(slots) {}
  ~SlotHold() { slots_.Give(); }
  SlotHold(const SlotHold&) = delete;
  SlotHold& operator=(const SlotHold&) = delete;

 private:
  Slots& slots_;
};

// One request's answer on its way from a computing thread to the connection. `settled` (the connection's thread
// only) says the request has been answered, by the answer or by the time limit, whichever came first.
struct PendingAnswer {
  std::atomic<bool> abandoned{false};  // nobody waits for it any more: not computed, or not sent on
  std::atomic<bool> begun{false};      // a computing thread has taken it
  bool settled = false;
  // A streamed body: what is computed and not yet sent, and the state of both ends.
  std::mutex mutex;
  std::condition_variable room;
  std::string unsent;
  bool started = false;   // the first piece came: the head is on its way
  bool finished = false;  // the last piece came
  bool failed = false;    // the body cannot be completed: cut it off
  bool closed = false;    // the connection will take no more
};

bool IsLoopback(const std::string& address) {
  in_addr v4{};
  if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return address == "localhost";
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The host part of a Host header ("127.0.0.1:8573" -> "127.0.0.1", "[::1]:80" -> "::1").
std::string HostName(std::string_view header) {
  if (!header.empty() && header.front() == '[') {
    const std::size_t close = header.find(']');
    return std::string(header.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return Lower(header.substr(0, header.find(':')));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URL's %XX escapes decoded (and '+' as a space in a query); a '%' not followed by two hex digits stays.
std::string Decoded(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
  return out;
}

// The query of a request target as its parameters in the order given, each name and value URL-decoded.
QueryParameters QueryOf(std::string_view target) {
  QueryParameters query;
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return query;
  std::string_view rest = target.substr(mark + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    std::string name = Decoded(part.substr(0, equals), true);
    std::string value = equals == std::string_view::npos ? std::string() : Decoded(part.substr(equals + 1), true);
    query.emplace_back(std::move(name), std::move(value));
  }
  return query;
}

template <class Fields>
void SetCommonHeaders(Fields& fields) {
  fields.set(http::field::cache_control, "no-store");
  fields.set("X-Content-Type-Options", "nosniff");
  fields.set("Referrer-Policy", "no-referrer");
  fields.set("X-Frame-Options", "DENY");
  fields.set("Content-Security-Policy",
             "default-src 'none'; script-src 'self'; connect-src 'self'; img-src 'self' data: blob:; "
             "style-src 'self' 'unsafe-inline'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

std::string_view View(beast::string_view text) { return {text.data(), text.size()}; }

// The media type of a Content-Type value, without its parameters ("text/plain; charset=utf-8" -> "text/plain").
std::string BodyTypeOf(std::string_view value) {
  value = value.substr(0, value.find(';'));
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return Lower(value);
}

// What a body that is a file's bytes may be sent as. A form's encodings are not: they change the bytes, and they
// are what another site's page can send without asking first.
bool IsFileBodyType(std::string_view type) {
  return type == "application/octet-stream" || type == "text/plain" || type == "text/csv" ||
         type == "text/tab-separated-values";
}

std::string SizeText(std::size_t bytes) {
  if (bytes % kBytesPerMib == 0) return std::to_string(bytes / kBytesPerMib) + " MiB";
  if (bytes % kBytesPerKib == 0) return std::to_string(bytes / kBytesPerKib) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// Why a request was not let in among those being computed: the heavy ones name what they are (a map or a spot log).
std::string BusyReason(std::string_view path) {
  if (TakesBody(path)) return "the server is busy with spot logs: try again";
  if (IsHeavyAnswer(path)) return "the server is busy with maps: try again";
  return "the server is busy: try again";
}

// Why an answer was given up after `milliseconds`, with what to ask for instead where a smaller question exists.
std::string LateReason(std::string_view path, int milliseconds) {
  std::string reason = "the answer took longer than " + std::to_string(milliseconds) + " ms";
  if (TakesBody(path)) {
    reason += ": ask for less (a shorter spot log)";
  } else if (IsHeavyAnswer(path)) {
    reason += ": ask for less (a coarser map grid)";
  }
  return reason;
}

// Every value of the header `name` (it may come more than once), in lower case.
template <class Fields>
std::vector<std::string> Values(const Fields& fields, std::string_view name) {
  std::vector<std::string> values;
  const auto [first, last] = fields.equal_range(beast::string_view(name.data(), name.size()));
  for (auto field = first; field != last; ++field) values.push_back(Lower(View(field->value())));
  return values;
}

}  // namespace

class Session;

struct WebServer::Impl {
  std::function<answers::CommandEnvironment()> environment;
  ServerLimits limits;
  bool loopbackOnly = true;
  int port = 0;
  // The open connections, the connection thread's alone (each removes itself when it ends).
  std::unordered_set<Session*> sessions;
  bool acceptPaused = false;
  bool stopping = false;
  std::atomic<long> answersSinceTrim{0};
  Slots lightSlots;
  Slots heavySlots;
  Slots bodySlots;
  net::io_context io{1};
  tcp::acceptor acceptor{io};
  net::steady_timer acceptRetry{io};
  net::steady_timer trimTimer{io};
  // The threads every map is computed on beside its own computing thread, kept from map to map; gone after the
  // computing threads, whose maps use them.
  std::unique_ptr<api::MapThreadPool> mapThreads;
  // Declared last, so gone first: their last jobs still post to the connection thread.
  std::unique_ptr<Workers> light;
  std::unique_ptr<Workers> heavy;

  explicit Impl(ServerLimits given)
      : limits(given),
        lightSlots(LightThreads(given) + std::max(given.waitingLight, 0)),
        heavySlots(std::max(given.heavyThreads, 1) + std::max(given.waitingHeavy, 0)),
        bodySlots(given.bodiesAtOnce) {
    mapThreads = std::make_unique<api::MapThreadPool>(
        std::min(static_cast<int>(std::thread::hardware_concurrency()), api::kMostThreads) - 1);
    light = std::make_unique<Workers>(static_cast<std::size_t>(LightThreads(given)));
    heavy = std::make_unique<Workers>(static_cast<std::size_t>(std::max(given.heavyThreads, 1)));
  }

  static int LightThreads(const ServerLimits& given) {
    if (given.lightThreads > 0) return std::min(given.lightThreads, api::kMostThreads);
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 4, 16);
  }

  void Accept();
  void SessionEnded(Session* session);
  void StopNow();
  void Trim();
};

// One connection: its requests one after the other (a pipelined one waits in the buffer for the answer before
// it). Every wait is bounded: for a request to begin, for its headers, for its answer, for the client to take it.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, WebServer::Impl& server)
      : server_(server), stream_(std::move(socket)), buffer_(server.limits.largestHeaders + 4096),
        answerTimer_(server.io) {
    server_.sessions.insert(this);
  }
  ~Session() { server_.SessionEnded(this); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Start() { WaitForRequest(); }

  // On stopping: a connection between requests ends now; one whose answer no thread has begun gets 503 now; one
  // answering ends after its answer.
  void StopIfIdle() {
    if (state_ == State::kWaiting || state_ == State::kReading) {
      stream_.cancel();
    } else if (state_ == State::kAnswering && pending_ && !pending_->settled && !pending_->begun) {
      GiveUp(pending_, "the server is stopping");
    }
  }

 private:
  enum class State { kWaiting, kReading, kAnswering, kClosing };

  const ServerLimits& Limits() const { return server_.limits; }

  void WaitForRequest() {
    state_ = State::kWaiting;
    if (server_.stopping) return Close();
    if (buffer_.size() > 0) return ReadHeader();  // the next request came with the last one
    if (buffer_.capacity() > 8192) buffer_.shrink_to_fit();
    stream_.expires_after(std::chrono::seconds(Limits().idleSeconds));
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->buffer_.commit(n);
      if (ec) return self->Close();
      self->ReadHeader();
    });
  }

  void ReadHeader() {
    state_ = State::kReading;
    searched_ = 0;
    // From its first byte, a request's line and headers have this long in all, however slowly they come.
    stream_.expires_after(std::chrono::seconds(Limits().headerSeconds));
    ContinueHeader();
  }

  std::string_view Buffered() const {
    const auto data = buffer_.cdata();
    return {static_cast<const char*>(data.data()), data.size()};
  }

  // Just past the empty line that ends a request's line and headers, searching from `from`. A client that ends its
  // lines with a bare LF has ended its request too: the parser then refuses it, rather than the request waiting for
  // a CR LF that never comes.
  static std::size_t HeadEnd(std::string_view text, std::size_t from) {
    const std::size_t crlf = text.find("\n\r\n", from);
    const std::size_t lf = text.find("\n\n", from);
    if (lf < crlf) return lf + 2;
    return crlf == std::string_view::npos ? crlf : crlf + 3;
  }

  // The line and headers are gathered here whole, within their bound in all, before the parser sees them: the
  // parser's own limit is on each part and on what it has not yet taken, not on the whole.
  void ContinueHeader() {
    const std::string_view text = Buffered();
    const std::size_t most = Limits().largestHeaders;
    const std::size_t end = HeadEnd(text, searched_);
    if (end != std::string_view::npos && end <= most) return ParseHeader(end);
    if (end != std::string_view::npos || text.size() >= most) {
      state_ = State::kAnswering;
      keepAlive_ = false;
      head_ = text.rfind("HEAD ", 0) == 0;
      // A request line alone over the bound is an address too long.
      if (text.substr(0, most).find('\n') == std::string_view::npos) return Refuse(414, "request address too long");
      return Refuse(431, "request headers too large");
    }
    searched_ = text.size() < 3 ? 0 : text.size() - 3;
    const std::size_t room = std::min<std::size_t>(4096, most + 4 - text.size());
    stream_.async_read_some(buffer_.prepare(room), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->buffer_.commit(n);
      if (ec) return self->Close();  // gone, or too slow
      self->ContinueHeader();
    });
  }

  void ParseHeader(std::size_t length) {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(Limits().largestHeaders + 1));
    // A body's length is judged by the path it is sent to (below): the parser's own bound would take a long one
    // for a malformed request. (Not boost::none, which this parser compares as smaller than any length.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_->eager(false);
    beast::error_code ec;
    (void)parser_->put(net::buffer(buffer_.cdata().data(), length), ec);
    if (!ec && !parser_->is_header_done()) ec = http::error::partial_message;
    buffer_.consume(length);
    OnHeader(ec);
  }

  void OnHeader(beast::error_code ec) {
    state_ = State::kAnswering;
    keepAlive_ = false;
    version_ = 11;
    head_ = false;
    if (ec) return Refuse(400, "malformed request");
    const auto& request = parser_->get();
    version_ = request.version();
    head_ = request.method() == http::verb::head;
    const bool keep = request.keep_alive() && ++requests_ < Limits().requestsPerConnection;
    // A request with a body is answered without reading it, so the connection cannot go on after the answer;
    // only a body read whole (a spot log) lets it go on.
    const bool hasBody = parser_->chunked() || parser_->content_length().value_or(0) > 0;
    keepAlive_ = keep && !hasBody;
    const std::string_view target = View(request.target());
    if (target.size() > Limits().longestTarget) return Refuse(414, "request address too long");

    // Answer only a request for this machine (a page elsewhere that points its own name at 127.0.0.1 gets nothing),
    // and only one from this server's own page: another site's page could make the browser ask for any number of
    // maps.
    const std::vector<std::string> hostHeaders = Values(request, "Host");
    const std::size_t hosts = hostHeaders.size();
    const std::string host = hosts == 1 ? hostHeaders.front() : std::string();
    if (hosts > 1) return Refuse(400, "more than one Host header");
    if (hosts == 1 && server_.loopbackOnly) {
      const std::string name = HostName(host);
      if (!(name == "localhost" || IsLoopback(name))) {
        return Refuse(403, "this server answers only requests for this machine");
      }
    }
    for (const std::string& origin : Values(request, "Origin")) {
      if (hosts == 0 || origin != "http://" + host) {
        return Refuse(403, "this server answers only its own page, not another site's");
      }
    }
    for (const std::string& site : Values(request, "Sec-Fetch-Site")) {
      if (site == "cross-site") return Refuse(403, "this server answers only its own page, not another site's");
    }
    const std::string_view rawPath = target.substr(0, target.find('?'));
    const std::string path = Decoded(rawPath, false);
    if (TakesBody(path)) {
      if (request.method() != http::verb::post) {
        return Refuse(405, "only POST, with the spot log as the body", {{"Allow", "POST"}});
      }
      return ReadBody(path, QueryOf(target), keep);
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      return Refuse(405, "only GET and HEAD", {{"Allow", "GET, HEAD"}});
    }
    if (hasBody) return Refuse(413, "a request here has no body");

    if (IsAnswerPath(path)) return Compute(path, QueryOf(target));
    if (const PageFile* file = FindPageFile(path)) {
      return SendWhole(Answer{200, std::string(MediaTypeOf(path)), std::string(file->contents), {}});
    }
    SendWhole(ErrorAnswer(404, "no such page: " + path));
  }

  // A spot log as the body of a POST: refused at once when it comes as a form or its length is over the bound;
  // else read whole by this thread within the body's time limit (a slow client holds only its socket) and handed
  // to a computing thread. The bytes are held in memory only, and freed once the answer is computed.
  void ReadBody(const std::string& path, QueryParameters query, bool keep) {
    const auto& request = parser_->get();
    const std::vector<std::string> types = Values(request, "Content-Type");
    if (types.size() > 1) return Refuse(400, "more than one Content-Type header");
    const std::string type = types.empty() ? std::string() : BodyTypeOf(types.front());
    if (!type.empty() && !IsFileBodyType(type)) {
      return Refuse(415,
                    "a spot log is sent as the file's bytes (application/octet-stream or text/plain), not as " + type);
    }
    const std::size_t most = Limits().largestBody;
    if (parser_->content_length().value_or(0) > most) {
      return Refuse(413, "a spot log sent here may be at most " + SizeText(most));
    }
    if (server_.stopping) return Refuse(503, "the server is stopping");
    if (!server_.bodySlots.Take()) {
      return Refuse(503, "the server is busy with spot logs: try again", {{"Retry-After", "1"}});
    }
    bodyHold_ = std::make_shared<SlotHold>(server_.bodySlots);
    bool expectsContinue = false;
    for (const std::string& expect : Values(request, "Expect")) expectsContinue |= expect == "100-continue";
    bodyParser_.emplace(std::move(*parser_));
    parser_.reset();
    bodyParser_->body_limit(most);
    state_ = State::kReading;
    // From the end of the headers, the whole body has this long, however slowly it comes.
    stream_.expires_after(std::chrono::seconds(Limits().bodySeconds));
    auto read = [self = shared_from_this(), path, query = std::move(query), keep]() mutable {
      if (self->bodyParser_->is_done()) return self->BodyRead({}, path, std::move(query), keep);
      http::async_read(self->stream_, self->buffer_, *self->bodyParser_,
                       [self, path, query = std::move(query), keep](beast::error_code ec, std::size_t) mutable {
                         self->BodyRead(ec, path, std::move(query), keep);
                       });
    };
    if (!expectsContinue || version_ < 11) return read();
    net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                     [self = shared_from_this(), read = std::move(read)](beast::error_code ec, std::size_t) mutable {
                       if (ec) return self->Close();
                       read();
                     });
  }

  void BodyRead(beast::error_code ec, const std::string& path, QueryParameters query, bool keep) {
    state_ = State::kAnswering;
    if (ec) {
      bodyParser_.reset();
      bodyHold_.reset();
      if (ec == http::error::body_limit) {
        return Refuse(413, "a spot log sent here may be at most " + SizeText(Limits().largestBody));
      }
      // A body that cannot be read (a broken chunk) is refused; one that stopped coming (the client gone, or too
      // slow) ends the connection.
      const bool malformed = ec.category() == http::make_error_code(http::error::bad_chunk).category() &&
                             ec != http::error::partial_message && ec != http::error::end_of_stream;
      if (malformed) return Refuse(400, "malformed request body");
      return Close();
    }
    Upload upload{std::make_shared<const std::string>(std::move(bodyParser_->get().body())), std::move(bodyHold_)};
    bodyParser_.reset();
    keepAlive_ = keep;
    Compute(path, std::move(query), std::move(upload));
  }

  // A refusal in the same JSON form as every other; after a request that could not be read whole, the connection
  // ends (what follows it in the stream cannot be told apart from it).
  void Refuse(int status, std::string_view reason, std::vector<std::pair<std::string, std::string>> extra = {}) {
    if (status == 400 || status == 414 || status == 431) keepAlive_ = false;
    extra_ = std::move(extra);
    SendWhole(ErrorAnswer(status, reason));
  }

  // A request's body, and the hold of its room among the bodies held at once.
  struct Upload {
    std::shared_ptr<const std::string> bytes;
    std::shared_ptr<SlotHold> hold;
  };

  // The answer computed on one of the threads for it, within the time limit; beyond, 503 (a job whose request
  // has been answered so before it started is not computed at all). A body goes with the job, and is freed with it.
  void Compute(const std::string& path, QueryParameters query, Upload upload = {}) {
    if (server_.stopping) {
      keepAlive_ = false;
      return Refuse(503, "the server is stopping");
    }
    const bool heavy = IsHeavyAnswer(path);
    Slots& slots = heavy ? server_.heavySlots : server_.lightSlots;
    if (!slots.Take()) {
      return Refuse(503, BusyReason(path), {{"Retry-After", "1"}});
    }
    hold_ = std::make_shared<SlotHold>(slots);
    pending_ = std::make_shared<PendingAnswer>();
    auto pending = pending_;
    answerTimer_.expires_after(std::chrono::milliseconds(Limits().answerMilliseconds));
    answerTimer_.async_wait([self = shared_from_this(), pending, path](beast::error_code ec) {
      if (ec || pending->settled || self->pending_ != pending) return;
      self->GiveUp(pending, LateReason(path, self->Limits().answerMilliseconds));
    });
    Workers& workers = heavy ? *server_.heavy : *server_.light;
    workers.Post([weak = weak_from_this(), pending, hold = hold_, path, query = std::move(query), head = head_,
                  upload = std::move(upload), environment = server_.environment, executor = stream_.get_executor(),
                  heavy, sendLimit = std::chrono::seconds(Limits().sendSeconds),
                  answerLimit = std::chrono::seconds(Limits().answerSendSeconds), &server = server_]() mutable {
      pending->begun = true;
      if (pending->abandoned) return;
      Answer answer;
      try {
        answer = upload.bytes ? AnswerUpload(path, query, *upload.bytes, environment())
                              : AnswerRequest(path, query, environment(), server.mapThreads.get());
        // The log is scored: its bytes and their room go now, not after the answer has been sent.
        upload = {};
        if (answer.stream) {
          answer = Stream(answer, pending, executor, weak, head, sendLimit, answerLimit);
        }
      } catch (...) {
        answer = ErrorAnswer(500, "the answer could not be computed");
      }
      ++server.answersSinceTrim;
      if (answer.status < 0) return;  // a head, answered already
      bool started = false;
      {
        const std::lock_guard<std::mutex> lock(pending->mutex);
        started = pending->started;
        if (started) {
          pending->finished = true;
          pending->failed = answer.status != 200;
        }
      }
      if (started) {
        net::post(executor, [weak] {
          if (auto self = weak.lock()) self->Drain();
        });
      } else {
        net::post(executor, [weak, pending, answer = std::move(answer)]() mutable {
          auto self = weak.lock();
          if (!self || pending->settled || self->pending_ != pending) return;
          pending->settled = true;
          self->answerTimer_.cancel();
          self->SendWhole(std::move(answer));
        });
      }
      // A map's memory goes back to the system at once, not when the next one needs it.
      if (heavy) ::malloc_trim(0);
    });
  }

  // Answers 503 in place of the answer still to come, which is dropped (or not computed) when it comes.
  void GiveUp(const std::shared_ptr<PendingAnswer>& pending, const std::string& reason) {
    pending->settled = true;
    pending->abandoned = true;
    {
      const std::lock_guard<std::mutex> lock(pending->mutex);
      pending->closed = true;
    }
    pending->room.notify_all();
    answerTimer_.cancel();
    SendWhole(ErrorAnswer(503, reason));
  }

  // Runs a streamed answer's writer on this computing thread, handing its pieces to the connection; for HEAD,
  // only their length is kept. Returns what the writer returns.
  static Answer Stream(const Answer& answer, const std::shared_ptr<PendingAnswer>& pending,
                       const net::any_io_executor& executor, const std::weak_ptr<Session>& weak, bool head,
                       std::chrono::seconds sendLimit, std::chrono::seconds answerLimit) {
    if (head) {
      std::size_t length = 0;
      Answer result = answer.stream([&](std::string_view piece) {
        length += piece.size();
        return !pending->abandoned.load();
      });
      if (length == 0) return result;
      if (result.status != 200) return ErrorAnswer(500, "the answer could not be computed");
      net::post(executor, [weak, pending, length, status = answer.status, type = answer.contentType] {
        auto self = weak.lock();
        if (!self || pending->settled || self->pending_ != pending) return;
        pending->settled = true;
        self->answerTimer_.cancel();
        self->SendWhole(Answer{status, type, {}, {}}, length);
      });
      return Answer{-1, {}, {}, {}};  // answered above
    }
    const Clock::time_point deadline = Clock::now() + answerLimit;
    Answer result = answer.stream([&](std::string_view piece) {
      if (piece.empty()) return true;
      std::unique_lock<std::mutex> lock(pending->mutex);
      // The client has this long to take each part of the answer, and the whole of it.
      const Clock::time_point wait = std::min(Clock::now() + sendLimit, deadline);
      const bool room = pending->room.wait_until(
          lock, wait, [&] { return pending->closed || pending->unsent.size() < kStreamBufferBytes; });
      if (pending->closed) return false;  // gone, or answered already (past the time limit)
      if (!room || Clock::now() > deadline) {
        // The client takes its answer too slowly: it holds a computing thread, so it loses the connection.
        pending->closed = true;
        lock.unlock();
        net::post(executor, [weak, pending] {
          auto self = weak.lock();
          if (self && self->pending_ == pending) self->Close();
        });
        return false;
      }
      const bool first = !pending->started;
      const bool wasEmpty = pending->unsent.empty();
      pending->started = true;
      pending->unsent.append(piece);
      lock.unlock();
      if (first) {
        net::post(executor, [weak, pending, status = answer.status, type = answer.contentType] {
          if (auto self = weak.lock()) self->BeginStream(pending, status, type);
        });
      } else if (wasEmpty) {
        net::post(executor, [weak] {
          if (auto self = weak.lock()) self->Drain();
        });
      }
      return true;
    });
    return result;
  }

  void BeginStream(const std::shared_ptr<PendingAnswer>& pending, int status, const std::string& type) {
    if (pending->settled || pending_ != pending) return;
    pending->settled = true;
    answerTimer_.cancel();
    // Between pieces nothing else holds the connection (the computing thread knows it only weakly), and nothing
    // else may keep a stopping server running until the answer is sent.
    keep_ = shared_from_this();
    work_.emplace(server_.io.get_executor());
    streamHead_.emplace();
    auto& head = *streamHead_;
    head.version(version_);
    head.result(static_cast<unsigned>(status));
    SetCommonHeaders(head);
    head.set(http::field::content_type, type);
    // Over HTTP/1.0 a body of unknown length ends where the connection does.
    if (version_ >= 11) {
      head.chunked(true);
    } else {
      keepAlive_ = false;
    }
    head.keep_alive(keepAlive_);
    chunked_ = version_ >= 11;
    streamSerializer_.emplace(head);
    writing_ = true;
    sendDeadline_ = Clock::now() + std::chrono::seconds(Limits().answerSendSeconds);
    stream_.expires_after(std::chrono::seconds(Limits().sendSeconds));
    http::async_write_header(stream_, *streamSerializer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) return self->Close();
      self->Drain();
    });
  }

  // Sends what the computing thread has handed over, one piece at a time, and ends the body after the last.
  void Drain() {
    if (writing_ || state_ == State::kClosing || !pending_ || !streamSerializer_) return;
    // The piece sent last leaves its room to the computing thread, which fills it again rather than a new one.
    piece_.clear();
    bool finished = false;
    bool failed = false;
    {
      const std::lock_guard<std::mutex> lock(pending_->mutex);
      piece_.swap(pending_->unsent);
      finished = pending_->finished;
      failed = pending_->failed;
    }
    pending_->room.notify_all();
    if (piece_.empty()) {
      if (!finished) return;
      if (failed) return Close();  // cut off: a client must not take a part for the whole
      if (!chunked_) return Close();
      writing_ = true;
      stream_.expires_after(std::chrono::seconds(Limits().sendSeconds));
      net::async_write(stream_, http::make_chunk_last(), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        self->writing_ = false;
        if (ec) return self->Close();
        self->AfterAnswer();
      });
      return;
    }
    if (Clock::now() > sendDeadline_) return Close();
    writing_ = true;
    stream_.expires_after(std::chrono::seconds(Limits().sendSeconds));
    const auto written = [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) return self->Close();
      self->Drain();
    };
    if (chunked_) {
      net::async_write(stream_, http::make_chunk(net::buffer(piece_)), written);
    } else {
      net::async_write(stream_, net::buffer(piece_), written);
    }
  }

  // `headLength`: the length of a streamed body a GET would get, for the head alone.
  void SendWhole(Answer answer, std::optional<std::size_t> headLength = std::nullopt) {
    state_ = State::kAnswering;
    response_.emplace();
    auto& response = *response_;
    response.version(version_);
    response.result(static_cast<unsigned>(answer.status));
    SetCommonHeaders(response);
    for (const auto& [name, value] : extra_) response.set(name, value);
    extra_.clear();
    response.set(http::field::content_type, answer.contentType);
    response.body() = std::move(answer.body);
    response.prepare_payload();
    if (headLength) response.content_length(*headLength);
    response.keep_alive(keepAlive_);
    serializer_.emplace(response);
    sendDeadline_ = Clock::now() + std::chrono::seconds(Limits().answerSendSeconds);
    if (head_) {
      // The head of the same answer, without its body: the length is that of the body a GET would get.
      stream_.expires_after(std::chrono::seconds(Limits().sendSeconds));
      http::async_write_header(stream_, *serializer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return self->Close();
        self->AfterAnswer();
      });
      return;
    }
    WriteSome();
  }

  // A whole answer in parts, so that the time limit is on the client's progress (and its total), not the size.
  void WriteSome() {
    if (Clock::now() > sendDeadline_) return Close();
    stream_.expires_after(std::chrono::seconds(Limits().sendSeconds));
    http::async_write_some(stream_, *serializer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Close();
      if (!self->serializer_->is_done()) return self->WriteSome();
      self->AfterAnswer();
    });
  }

  void AfterAnswer() {
    const auto self = shared_from_this();
    keep_.reset();
    work_.reset();
    serializer_.reset();
    response_.reset();
    streamSerializer_.reset();
    streamHead_.reset();
    piece_.clear();
    piece_.shrink_to_fit();
    pending_.reset();
    hold_.reset();
    parser_.reset();
    bodyParser_.reset();
    bodyHold_.reset();
    if (!keepAlive_ || server_.stopping) return Close();
    WaitForRequest();
  }

  // Ends the connection: the answer is on its way, and what the client still sends is read and dropped for a
  // moment, so that the client reads the answer rather than a reset.
  void Close() {
    const auto self = shared_from_this();
    keep_.reset();
    work_.reset();
    if (state_ == State::kClosing) return;
    state_ = State::kClosing;
    answerTimer_.cancel();
    if (pending_) {
      {
        const std::lock_guard<std::mutex> lock(pending_->mutex);
        pending_->closed = true;
      }
      pending_->abandoned = true;
      pending_->room.notify_all();
    }
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    lingered_ = 0;
    stream_.expires_after(kLinger);
    Linger();
  }

  void Linger() {
    stream_.async_read_some(net::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->lingered_ += n;
      if (ec || self->lingered_ > kLingerBytes) {
        beast::error_code ignored;
        self->stream_.socket().close(ignored);
        return;
      }
      self->Linger();
    });
  }

  WebServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  net::steady_timer answerTimer_;
  State state_ = State::kWaiting;
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::optional<http::request_parser<http::string_body>> bodyParser_;  // a spot log's, while it arrives
  std::shared_ptr<SlotHold> bodyHold_;
  std::optional<http::response<http::string_body>> response_;
  std::optional<http::response_serializer<http::string_body>> serializer_;
  std::optional<http::response<http::empty_body>> streamHead_;
  std::optional<http::response_serializer<http::empty_body>> streamSerializer_;
  std::vector<std::pair<std::string, std::string>> extra_;
  std::shared_ptr<PendingAnswer> pending_;
  std::shared_ptr<SlotHold> hold_;
  std::shared_ptr<Session> keep_;  // the connection itself, while it streams an answer
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work_;  // ... and the server's running
  std::string piece_;
  std::array<char, 4096> drain_{};
  std::size_t lingered_ = 0;
  std::size_t searched_ = 0;  // where the end of the headers may begin, in what has come so far
  Clock::time_point sendDeadline_{};
  unsigned version_ = 11;
  bool head_ = false;
  bool keepAlive_ = true;
  bool chunked_ = true;
  bool writing_ = false;
  int requests_ = 0;
};

void WebServer::Impl::Accept() {
  if (stopping) return;
  if (static_cast<int>(sessions.size()) >= limits.openConnections) {
    acceptPaused = true;  // the next connection to end takes this up again
    return;
  }
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (stopping || ec == net::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, say: try again in a moment rather than at once.
      acceptRetry.expires_after(std::chrono::milliseconds(50));
      acceptRetry.async_wait([this](beast::error_code wait) {
        if (!wait) Accept();
      });
      return;
    }
    beast::error_code ignored;
    // Small answers go out at once, not after the client's delayed acknowledgement of the last one.
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<Session>(std::move(socket), *this)->Start();
    Accept();
  });
}

void WebServer::Impl::SessionEnded(Session* session) {
  sessions.erase(session);
  if (acceptPaused && !stopping) {
    acceptPaused = false;
    net::post(io, [this] { Accept(); });
  }
}

void WebServer::Impl::StopNow() {
  if (stopping) return;
  stopping = true;
  beast::error_code ignored;
  acceptor.close(ignored);
  acceptRetry.cancel();
  trimTimer.cancel();
  for (Session* session : sessions) session->StopIfIdle();
}

// Between bursts of answers, the memory they used goes back to the system.
void WebServer::Impl::Trim() {
  trimTimer.expires_after(kTrimInterval);
  trimTimer.async_wait([this](beast::error_code ec) {
    if (ec || stopping) return;
    if (answersSinceTrim.load() > 0 && lightSlots.Used() == 0 && heavySlots.Used() == 0) {
      answersSinceTrim = 0;
      ::malloc_trim(0);
    }
    Trim();
  });
}

WebServer::WebServer(std::function<answers::CommandEnvironment()> environment, ServerLimits limits)
    : impl_(std::make_unique<Impl>(limits)) {
  impl_->environment = std::move(environment);
}

WebServer::~WebServer() {
  // Run() has returned. The computing threads go first: their last jobs post to the connections.
  impl_->light.reset();
  impl_->heavy.reset();
  impl_->mapThreads.reset();
  impl_->stopping = true;
}

bool WebServer::Bind(const std::string& address, int port) {
  impl_->loopbackOnly = IsLoopback(address);
  beast::error_code ec;
  const net::ip::address ip = net::ip::make_address(address, ec);
  if (ec || port < 0 || port > 65535) return false;
  const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (ec) return false;
  // The address may be taken again at once after a stop, but never shared with a server still listening on it.
  acceptor.set_option(net::socket_base::reuse_address(true), ec);
  acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    beast::error_code ignored;
    acceptor.close(ignored);
    return false;
  }
  impl_->port = acceptor.local_endpoint(ec).port();
  return !ec;
}

int WebServer::Port() const { return impl_->port; }

void WebServer::Run() {
  impl_->Accept();
  impl_->Trim();
  impl_->io.run();
}

void WebServer::Stop() {
  net::post(impl_->io, [impl = impl_.get()] { impl->StopNow(); });
}

namespace {

// Each open connection holds a descriptor: take as many as the system lets this process have.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int RunServeCommand(int argc, char** argv, const std::function<answers::CommandEnvironment()>& environment, std::ostream& out,
                    std::ostream& err) {
  // As `hopwise serve ...` or as `hopwise-serve ...`.
  const int first = argc > 1 && std::string_view(argv[1]) == "serve" ? 2 : 1;
  std::vector<std::string> words{"serve"};
  words.insert(words.end(), argv + std::min(first, argc), argv + argc);
  answers::ServeOptions options;
  try {
    options = answers::ReadServeOptions(words);
  } catch (const answers::UsageError& error) {
    err << "hopwise serve: " << error.what() << "\n";
    return 2;
  } catch (const api::InvalidInput& error) {
    err << "hopwise serve: " << charts::WithVisibleControls("option --" + error.Field() + ": " + error.Reason())
        << "\n";
    return 2;
  }
  if (options.help) {
    out << answers::SubcommandHelp(*answers::FindSubcommand("serve"));
    return 0;
  }
  const std::string& address = options.address;
  const int port = options.port;

  RaiseOpenFileLimit();
  // A few malloc arenas, not eight per core: what one thread's answer left behind is used again by the next.
  (void)::mallopt(M_ARENA_MAX, 4);

  // SIGINT and SIGTERM go to one waiting thread, which stops the server; the workers never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);

  int status = 0;
  {
    WebServer server(environment);
    if (!server.Bind(address, port)) {
      err << "hopwise serve: cannot listen on " << address << " port " << port
          << " (in use, or not an address of this machine)\n";
      status = 2;
    } else {
      const bool v6 = address.find(':') != std::string::npos;
      out << "hopwise: the web page is at http://" << (v6 ? "[" : "") << address << (v6 ? "]" : "") << ":"
          << server.Port() << "/  (Ctrl-C stops)\n";
      if (!IsLoopback(address)) {
        out << "hopwise: listening on " << address << ": other machines can reach the page\n";
      }
      out.flush();
      std::atomic<bool> done{false};
      std::thread watcher([&] {
        bool stopping = false;
        while (!done.load()) {
          const timespec interval{0, 100'000'000};
          const int signal = sigtimedwait(&stopSignals, nullptr, &interval);
          if (signal == SIGINT || signal == SIGTERM) stopping = true;
          // Until Run() has returned: a signal that comes while the server is still starting stops it too.
          if (stopping) server.Stop();
        }
      });
      server.Run();
      done = true;
      watcher.join();
      out << "hopwise: stopped\n";
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return status;
}

}  // namespace hopwise::web
