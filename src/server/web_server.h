#pragma once
// `hopwise serve`: the web page and its answers over HTTP on one address, bounded in every direction. One thread
// reads and writes every connection without blocking, so a client that is slow, idle or gone holds only its
// socket; complete requests go to a few computing threads, the maps (heavy) apart from the rest (light) so that a
// map never keeps a light answer waiting. Nothing is stored and no file of the machine is served: only the page's
// own built-in files and the computed answers. The one request with a body, a spot log to score, is read by the
// same thread within a time limit in all, held in memory up to a bound and freed with its answer.
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "answers/requests.h"
#include "server/web_api.h"

namespace hopwise::web {

struct ServerLimits {
  int lightThreads = 0;              // threads computing light answers; 0: one per core, at least 4, at most 16
  int heavyThreads = 2;              // maps computed at once (each uses every core itself)
  int waitingLight = 256;            // light answers waiting for a thread; beyond, 503 at once
  int waitingHeavy = 32;             // maps waiting (or still being sent); beyond, 503 at once
  int answerMilliseconds = 20000;    // a request waits this long for its answer to begin, then gets 503
  int openConnections = 8192;        // beyond, new connections wait in the kernel's backlog
  int idleSeconds = 5;               // a connection that starts no request this long is closed
  int headerSeconds = 10;            // a request's line and headers must all arrive within this
  std::size_t largestHeaders = 16384;  // the request line and headers together; beyond, 431
  std::size_t longestTarget = 8192;    // the request line's address; beyond, 414
  int sendSeconds = 5;               // a client that takes nothing of its answer this long is dropped
  int answerSendSeconds = 60;        // ... and one that has not taken a whole answer in this long
  int requestsPerConnection = 1000;  // then the connection is closed after its answer
  // A spot log sent to the page (the only request with a body) is held in memory, never stored: its bytes, at
  // most (beyond, 413, before any is read when its length says so); the time it may take to arrive, from the end
  // of the headers; and how many are held at once (arriving, waiting or being scored; beyond, 503 at once).
  std::size_t largestBody = kLargestSpotLogBytes;
  int bodySeconds = 30;
  int bodiesAtOnce = 4;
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

  struct Impl;  // the connections and the computing threads, in web_server.cpp

 private:
  std::unique_ptr<Impl> impl_;
};

// `hopwise serve [--port N] [--bind ADDRESS]` (argv[1] "serve" is optional), its options read by the option
// table's reader: prints the address to open, serves until SIGINT or SIGTERM and returns 0; 2 after one line on
// `err` for a bad option or an address that cannot be bound.
int RunServeCommand(int argc, char** argv, const std::function<answers::CommandEnvironment()>& environment, std::ostream& out,
                    std::ostream& err);

}  // namespace hopwise::web
