#pragma once
// Where `hopwise serve` listens, read from its words by the option table's reader.
#include <span>
#include <string>

namespace hopwise::answers {

inline constexpr int kDefaultPort = 8573;
inline constexpr const char* kLoopbackAddress = "127.0.0.1";

struct ServeOptions {
  bool help = false;                       // -h or --help was given: nothing else was read
  std::string address = kLoopbackAddress;  // an IPv4 or IPv6 address, as given
  int port = kDefaultPort;                 // 0..65535; 0 takes a free one
};

// Reads `words` ("serve", then its arguments). The values given are checked in order before the first word that
// is a problem, as for the one-shot commands: a port or address that cannot be one throws api::InvalidInput
// (field "port" or "bind"), a word the table does not allow throws UsageError.
[[nodiscard]] ServeOptions ReadServeOptions(std::span<const std::string> words);

}  // namespace hopwise::answers
