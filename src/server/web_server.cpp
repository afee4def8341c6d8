#include "server/web_server.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "server/page_files.h"
#include "server/web_api.h"

namespace hopwise::web {
namespace {

// A fixed number of workers and a bounded line of accepted connections: when the line is full, the accepting
// thread waits (and new connections wait in the kernel's backlog) instead of the server growing without bound.
class BoundedWorkers : public httplib::TaskQueue {
 public:
  BoundedWorkers(std::size_t threads, std::size_t waiting) : waiting_(std::max<std::size_t>(waiting, 1)) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~BoundedWorkers() override = default;

  void enqueue(std::function<void()> job) override {
    std::unique_lock<std::mutex> lock(mutex_);
    roomChanged_.wait(lock, [&] { return jobs_.size() < waiting_ || stopping_; });
    jobs_.push_back(std::move(job));
    jobChanged_.notify_one();
  }

  void shutdown() override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    jobChanged_.notify_all();
    roomChanged_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        jobChanged_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) return;  // stopping, and every accepted connection served
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      roomChanged_.notify_one();
      job();
    }
  }

  const std::size_t waiting_;
  std::vector<std::thread> threads_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable jobChanged_;
  std::condition_variable roomChanged_;
};

// The computations of the answers, apart from the connections: a few threads and a bounded line of jobs. A
// request waits for its answer up to the time limit; past it the request is answered 503 and the answer, when it
// comes, is dropped. A job whose request has given up before it started is not run.
class ComputePool {
 public:
  ComputePool(std::size_t threads, std::size_t waiting) : waiting_(waiting) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) threads_.emplace_back([this] { Work(); });
  }
  ~ComputePool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      for (const auto& job : jobs_) job->Abandon();
      jobs_.clear();
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  ComputePool(const ComputePool&) = delete;
  ComputePool& operator=(const ComputePool&) = delete;

  enum class Outcome { kAnswered, kTooLong, kBusy };
  Outcome Run(std::function<Answer()> compute, std::chrono::milliseconds limit, Answer& answer) {
    auto job = std::make_shared<Job>();
    job->compute = std::move(compute);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_ || jobs_.size() >= waiting_) return Outcome::kBusy;
      jobs_.push_back(job);
    }
    changed_.notify_one();
    std::unique_lock<std::mutex> lock(job->mutex);
    if (!job->done.wait_for(lock, limit, [&] { return job->answer.has_value(); })) {
      job->abandoned = true;
      return Outcome::kTooLong;
    }
    answer = std::move(*job->answer);
    return Outcome::kAnswered;
  }

 private:
  struct Job {
    std::function<Answer()> compute;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Answer> answer;
    bool abandoned = false;
    void Abandon() {
      const std::lock_guard<std::mutex> lock(mutex);
      abandoned = true;
    }
  };

  void Work() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      {
        const std::lock_guard<std::mutex> lock(job->mutex);
        if (job->abandoned) continue;
      }
      Answer answer;
      try {
        answer = job->compute();
      } catch (...) {
        answer = ErrorAnswer(500, "the answer could not be computed");
      }
      {
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->answer = std::move(answer);
      }
      job->done.notify_one();
    }
  }

  const std::size_t waiting_;
  std::vector<std::thread> threads_;
  std::deque<std::shared_ptr<Job>> jobs_;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
};

// A browser keeps several connections open to one server, each holding a worker while it waits for the next
// request; the workers must outnumber them or a page waits for a kept-alive connection of its own to time out.
int WorkerCount(int requested) {
  if (requested > 0) return std::min(requested, 64);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(2 * cores, 16, 64);
}

bool IsLoopback(const std::string& address) {
  in_addr v4{};
  if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return address == "localhost";
}

// The host part of a Host header ("127.0.0.1:8573" -> "127.0.0.1", "[::1]:80" -> "::1").
std::string HostName(std::string_view header) {
  if (!header.empty() && header.front() == '[') {
    const std::size_t close = header.find(']');
    return std::string(header.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return std::string(header.substr(0, header.find(':')));
}

// The query of a request target as its parameters in the order given, each name and value URL-decoded.
QueryParameters QueryOf(const std::string& target) {
  QueryParameters query;
  const std::size_t mark = target.find('?');
  if (mark == std::string::npos) return query;
  std::string_view rest(target);
  rest.remove_prefix(mark + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    std::string name = httplib::detail::decode_url(std::string(part.substr(0, equals)), true);
    std::string value =
        equals == std::string_view::npos ? std::string() : httplib::detail::decode_url(std::string(part.substr(equals + 1)), true);
    query.emplace_back(std::move(name), std::move(value));
  }
  return query;
}

void Send(httplib::Response& response, const Answer& answer) {
  response.status = answer.status;
  response.set_content(answer.body, answer.contentType.c_str());
}

void SetCommonHeaders(httplib::Response& response) {
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_header("X-Frame-Options", "DENY");
  response.set_header("Content-Security-Policy",
                      "default-src 'none'; script-src 'self'; connect-src 'self'; img-src 'self' data:; "
                      "style-src 'self' 'unsafe-inline'; base-uri 'none'; form-action 'none'; "
                      "frame-ancestors 'none'");
}

std::string_view RefusalReason(int status) {
  switch (status) {
    case 400:
      return "malformed request";
    case 413:
      return "request too large";
    case 414:
      return "request address too long";
    case 431:
      return "request headers too large";
    default:
      return "request refused";
  }
}

}  // namespace

struct WebServer::Impl {
  std::function<answers::CommandEnvironment()> environment;
  ServerLimits limits;
  std::unique_ptr<ComputePool> compute;
  httplib::Server http;
  bool loopbackOnly = true;
  int port = 0;

  void Handle(const httplib::Request& request, httplib::Response& response) {
    SetCommonHeaders(response);
    // On the loopback address, answer only requests addressed to this machine: a page elsewhere that points its
    // own name at 127.0.0.1 gets nothing.
    if (loopbackOnly && request.has_header("Host")) {
      const std::string host = HostName(request.get_header_value("Host"));
      if (!(host == "localhost" || IsLoopback(host))) {
        Send(response, ErrorAnswer(403, "this server answers only requests for this machine"));
        return;
      }
    }
    if (request.method != "GET" && request.method != "HEAD") {
      response.set_header("Allow", "GET, HEAD");
      Send(response, ErrorAnswer(405, "only GET and HEAD"));
      return;
    }
    if (IsAnswerPath(request.path)) {
      Answer answer;
      const auto outcome = compute->Run(
          [path = request.path, query = QueryOf(request.target), setting = environment()] {
            return AnswerRequest(path, query, setting);
          },
          std::chrono::milliseconds(limits.answerMilliseconds), answer);
      if (outcome == ComputePool::Outcome::kTooLong) {
        answer = ErrorAnswer(503, "the answer took longer than " + std::to_string(limits.answerMilliseconds) +
                                      " ms: ask for less (a coarser map grid)");
      } else if (outcome == ComputePool::Outcome::kBusy) {
        answer = ErrorAnswer(503, "the server is busy: try again");
        response.set_header("Retry-After", "1");
      }
      Send(response, answer);
      return;
    }
    if (const PageFile* file = FindPageFile(request.path)) {
      response.status = 200;
      response.set_content(std::string(file->contents), std::string(MediaTypeOf(request.path)).c_str());
      return;
    }
    Send(response, ErrorAnswer(404, "no such page: " + request.path));
  }
};

WebServer::WebServer(std::function<answers::CommandEnvironment()> environment, ServerLimits limits)
    : impl_(std::make_unique<Impl>()) {
  impl_->environment = std::move(environment);
  impl_->limits = limits;
  impl_->compute = std::make_unique<ComputePool>(static_cast<std::size_t>(std::max(limits.computeThreads, 1)),
                                                 static_cast<std::size_t>(std::max(limits.waitingAnswers, 0)));
  httplib::Server& http = impl_->http;
  const auto threads = static_cast<std::size_t>(WorkerCount(limits.workerThreads));
  const auto waiting = static_cast<std::size_t>(std::max(limits.waitingConnections, 1));
  http.new_task_queue = [threads, waiting] { return new BoundedWorkers(threads, waiting); };
  // The address may be taken again at once after a stop (SO_REUSEADDR), but never shared with a server that is
  // still listening: the library's default, SO_REUSEPORT, lets a second `hopwise serve` start on the same port and
  // take half of the requests.
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http.set_payload_max_length(limits.largestRequestBody);
  http.set_read_timeout(limits.socketTimeoutSeconds, 0);
  http.set_write_timeout(limits.socketTimeoutSeconds, 0);
  http.set_keep_alive_timeout(limits.keepAliveSeconds);
  http.set_keep_alive_max_count(100);
  // Every method and path reaches one handler, which decides.
  http.set_pre_routing_handler([impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
    impl->Handle(request, response);
    return httplib::Server::HandlerResponse::Handled;
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    SetCommonHeaders(response);
    Send(response, ErrorAnswer(500, "the answer could not be computed"));
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    // Requests the library refuses itself (too long, malformed): the same JSON form as every other refusal.
    if (response.body.empty()) {
      SetCommonHeaders(response);
      response.set_content(ErrorAnswer(response.status, RefusalReason(response.status)).body, kJsonMediaType);
    }
  });
}

WebServer::~WebServer() { Stop(); }

bool WebServer::Bind(const std::string& address, int port) {
  impl_->loopbackOnly = IsLoopback(address);
  if (port == 0) {
    impl_->port = impl_->http.bind_to_any_port(address);
    return impl_->port > 0;
  }
  if (!impl_->http.bind_to_port(address, port)) return false;
  impl_->port = port;
  return true;
}

int WebServer::Port() const { return impl_->port; }

void WebServer::Run() { impl_->http.listen_after_bind(); }

void WebServer::Stop() { impl_->http.stop(); }

namespace {

constexpr const char* kServeHelp =
    "Usage: hopwise serve [--port N] [--bind ADDRESS]\n"
    "Serves the predictions as a web page on this machine: open the address it prints in a browser.\n"
    "The page takes the two ends, the date and the solar activity, and shows the band chart with the MUF and\n"
    "LUF curves, the path summary and the coverage map, following the hour, sunspot number and power sliders.\n"
    "The same answers are at /api/sun, /api/muf, /api/hops, /api/predict, /api/bands and /api/map (JSON) and\n"
    "/chart/bands.svg, /chart/muf.svg and /chart/map.svg, with the one-shot commands' options as query\n"
    "parameters (/api/bands?tx=JO01&rx=FN31pr&date=2026-12-24&ssn=150).\n"
    "  --port N              port to listen on (default 8573; 0 takes a free one)\n"
    "  --bind ADDRESS        address to listen on (default 127.0.0.1, this machine only); any other address\n"
    "                        makes the page reachable from other machines\n"
    "  --help                this help\n"
    "Ctrl-C or SIGTERM stops the server.\n";

}  // namespace

int RunServeCommand(int argc, char** argv, const std::function<answers::CommandEnvironment()>& environment, std::ostream& out,
                    std::ostream& err) {
  std::string address = kLoopbackAddress;
  int port = kDefaultPort;
  bool portGiven = false;
  bool bindGiven = false;
  // As `hopwise serve ...` or as `hopwise-serve ...`.
  const int first = argc > 1 && std::string_view(argv[1]) == "serve" ? 2 : 1;
  for (int i = first; i < argc; ++i) {
    std::string word = argv[i];
    std::string value;
    bool hasValue = false;
    if (const std::size_t equals = word.find('='); word.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = word.substr(equals + 1);
      word = word.substr(0, equals);
      hasValue = true;
    }
    if (word == "--help" || word == "-h") {
      out << kServeHelp;
      return 0;
    }
    if (word != "--port" && word != "--bind") {
      err << "hopwise serve: unknown option '" << argv[i] << "' (try --help)\n";
      return 2;
    }
    if (!hasValue) {
      if (i + 1 >= argc) {
        err << "hopwise serve: option " << word << " needs a value\n";
        return 2;
      }
      value = argv[++i];
    }
    bool& given = word == "--port" ? portGiven : bindGiven;
    if (given) {
      err << "hopwise serve: option " << word << " is given more than once\n";
      return 2;
    }
    given = true;
    if (word == "--port") {
      char* end = nullptr;
      const long number = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || number < 0 || number > 65535) {
        err << "hopwise serve: option --port: '" << value << "' is not a port number (0..65535, 0 for any free one)\n";
        return 2;
      }
      port = static_cast<int>(number);
    } else {
      in_addr v4{};
      in6_addr v6{};
      if (::inet_pton(AF_INET, value.c_str(), &v4) != 1 && ::inet_pton(AF_INET6, value.c_str(), &v6) != 1) {
        err << "hopwise serve: option --bind: '" << value << "' is not an IP address\n";
        return 2;
      }
      address = value;
    }
  }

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
