#pragma once
// `hopwise serve`: the web page and its answers over HTTP on one address, bounded in every direction (request
// size, parameter lengths, connections waiting, worker threads, time per connection, answers computed at once
// and time per answer). Nothing is stored and no
// file of the machine is served: only the page's own built-in files and the computed answers.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "answers/requests.h"

namespace hopwise::web {

inline constexpr int kDefaultPort = 8573;
inline constexpr const char* kLoopbackAddress = "127.0.0.1";

struct ServerLimits {
  int workerThreads = 0;              // 0: two per core, at least 16 and at most 64
  int waitingConnections = 64;        // accepted connections waiting for a worker; beyond, accepting waits
  int socketTimeoutSeconds = 5;       // a connection that sends or takes nothing this long is closed
  int keepAliveSeconds = 5;           // an idle kept-alive connection is closed after this
  std::size_t largestRequestBody = 4096;
  int computeThreads = 8;             // answers computed at once (each may use every core itself)
  int waitingAnswers = 64;            // answers waiting for a computing thread; beyond, 503 at once
  int answerMilliseconds = 20000;     // a request waits this long for its answer, then gets 503
};

class WebServer {
 public:
  // `environment` is asked once per request (today's date may change while the server runs).
  explicit WebServer(std::function<answers::CommandEnvironment()> environment, ServerLimits limits = {});
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds the listening socket; port 0 takes a free one. False when the address cannot be bound.
  [[nodiscard]] bool Bind(const std::string& address, int port);
  [[nodiscard]] int Port() const;
  // Serves until Stop(); requests in progress are finished first.
  void Run();
  // May be called from any thread, also before Run().
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// `hopwise serve [--port N] [--bind ADDRESS]` (argv[1] "serve" is optional): prints the address to open, serves until SIGINT or SIGTERM and
// returns 0; 2 after one line on `err` for a bad option or an address that cannot be bound.
int RunServeCommand(int argc, char** argv, const std::function<answers::CommandEnvironment()>& environment, std::ostream& out,
                    std::ostream& err);

}  // namespace hopwise::web
