#pragma once
// What the web server's tests share: a server on a free loopback port with the test surroundings, a fresh folder,
// and a client at the level of bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answers/requests.h"
#include "server/web_server.h"
#include "support/test_folder.h"

namespace hopwise::testing {

namespace fs = std::filesystem;

// A fresh folder per test and process (other builds may run the same tests at the same time), removed afterwards.
class Folder {
 public:
  explicit Folder(const std::string& name) : path_(FreshFolder("hopwise_serve_" + name)) {}
  ~Folder() { fs::remove_all(path_); }
  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] bool Empty() const { return fs::is_empty(path_); }

 private:
  fs::path path_;
};

// No stored transmitter and no station file.
inline answers::CommandEnvironment TestEnvironment() {
  answers::CommandEnvironment environment;
  environment.today = api::Date{2026, 12, 22};
  environment.storedTransmitter = [](std::string& problem) -> std::optional<api::Place> {
    problem = "no HOPWISE.QTH here";
    return std::nullopt;
  };
  environment.hardwareThreads = 4;
  return environment;
}

// A client at the level of bytes: what a hostile or careless one sends, and exactly what comes back.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  [[nodiscard]] bool Connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything until the server closes the connection, or until `seconds` pass (then `closed` is false).
  std::string ReadUntilClosed(double seconds, bool& closed) {
    std::string text;
    closed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
    while (std::chrono::steady_clock::now() < end) {
      if (!WaitReadable(end)) break;
      char buffer[65536];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        closed = true;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }
  // Whatever arrives within `seconds`.
  std::string ReadFor(double seconds) {
    bool closed = false;
    return ReadUntilClosed(seconds, closed);
  }

 private:
  bool WaitReadable(std::chrono::steady_clock::time_point end) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    timeval wait{static_cast<time_t>(left.count() / 1000), static_cast<suseconds_t>((left.count() % 1000) * 1000)};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd_, &readable);
    return ::select(fd_ + 1, &readable, nullptr, nullptr, &wait) > 0;
  }

  int fd_;
  bool connected_ = false;
};

// One answer read off the front of `stream` (framed by Content-Length, or chunked); nullopt when incomplete.
struct RawAnswer {
  int status = 0;
  std::string head;
  std::string body;
};
inline std::optional<RawAnswer> TakeAnswer(std::string& stream, bool head = false) {
  const std::size_t end = stream.find("\r\n\r\n");
  if (end == std::string::npos || stream.rfind("HTTP/1.", 0) != 0) return std::nullopt;
  RawAnswer answer;
  answer.head = stream.substr(0, end + 2);
  answer.status = std::atoi(stream.c_str() + 9);
  std::string lower = answer.head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t at = end + 4;
  if (head) {
    // No body, whatever the head says its length is.
  } else if (const std::size_t length = lower.find("\r\ncontent-length: "); length != std::string::npos) {
    const std::size_t size = std::strtoul(lower.c_str() + length + 18, nullptr, 10);
    if (stream.size() < at + size) return std::nullopt;
    answer.body = stream.substr(at, size);
    at += size;
  } else if (lower.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
    for (;;) {
      const std::size_t line = stream.find("\r\n", at);
      if (line == std::string::npos) return std::nullopt;
      const std::size_t size = std::strtoul(stream.c_str() + at, nullptr, 16);
      if (stream.size() < line + 2 + size + 2) return std::nullopt;
      answer.body += stream.substr(line + 2, size);
      at = line + 2 + size + 2;
      if (size == 0) break;
    }
  }
  stream.erase(0, at);
  return answer;
}

// The next answer on `connection`, waiting at most `seconds` for it; nullopt when it does not come whole.
inline std::optional<RawAnswer> ReadAnswer(RawConnection& connection, std::string& stream, double seconds,
                                           bool head = false) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(seconds));
  for (;;) {
    if (std::optional<RawAnswer> answer = TakeAnswer(stream, head)) return answer;
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    bool closed = false;
    stream += connection.ReadUntilClosed(0.05, closed);
    if (closed) return TakeAnswer(stream, head);
  }
}

inline std::string GetRequest(const std::string& target, const std::string& headers = "Host: 127.0.0.1\r\n",
                              const std::string& method = "GET") {
  return method + " " + target + " HTTP/1.1\r\n" + headers + "\r\n";
}

// A server with the given limits on a free loopback port, serving on its own thread until the end of the scope
// (also when a check fails on the way).
class Serving {
 public:
  explicit Serving(const web::ServerLimits& limits) : server_(TestEnvironment, limits) {
    bound_ = server_.Bind("127.0.0.1", 0);
    if (bound_) thread_ = std::thread([this] { server_.Run(); });
  }
  ~Serving() { Stop(); }
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;
  [[nodiscard]] bool Bound() const { return bound_; }
  [[nodiscard]] int Port() const { return server_.Port(); }
  void Stop() {
    server_.Stop();
    if (thread_.joinable()) thread_.join();
  }
  // Stops the server from another thread while this one goes on reading.
  void StopSoon() { server_.Stop(); }

 private:
  web::WebServer server_;
  bool bound_ = false;
  std::thread thread_;
};

// The real program as `hopwise serve --port 0` (or with other options) in an empty folder, its standard output
// read line by line.
struct ServeProcess {
  pid_t pid = -1;
  int port = 0;
  std::string firstLine;
  int outFd = -1;
};

inline ServeProcess StartServe(const fs::path& folder, const std::vector<std::string>& options = {"--port", "0"}) {
  std::vector<std::string> words{HOPWISE_BINARY, "serve"};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  ServeProcess serve;
  serve.pid = ::fork();
  if (serve.pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::setenv("TMPDIR", folder.c_str(), 1);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::execv(HOPWISE_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  serve.outFd = pipeFds[0];
  char c = 0;
  while (::read(serve.outFd, &c, 1) == 1 && c != '\n') serve.firstLine += c;
  const std::size_t colon = serve.firstLine.rfind(':');
  if (colon != std::string::npos) serve.port = std::atoi(serve.firstLine.c_str() + colon + 1);
  return serve;
}

inline std::string RestOf(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

}  // namespace hopwise::testing
