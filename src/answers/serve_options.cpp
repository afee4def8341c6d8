/*
 * Turns the words of `hopwise serve` into a ServeOptions: the shared command-line reader splits
 * them, PortOf and AddressOf check the two values, and a refusal leaves as an exception.
 */
#include "answers/serve_options.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "answers/options.h"
#include "hopwise/hopwise.h"

namespace hopwise::answers {
namespace {

int PortOf(const std::string& value) {
  char* end = nullptr;
  const long number = std::strtol(value.c_str(), &end, 10);
  // The empty text needs its own test, since strtol reads it as 0 with nothing left over, which
  // would mean any free port. A number too large for long comes back as LONG_MAX and fails the
  // range.
  if (value.empty() || *end != '\0' || number < 0 || number > 65535) {
    throw api::InvalidInput("port", "'" + value + "' is not a port number (0..65535, 0 for any free one)");
  }
  return static_cast<int>(number);
}

// A host name is refused: the server listens on an address of this machine, never on what a resolver says.
std::string AddressOf(const std::string& value) {
  in_addr v4{};
  in6_addr v6{};
  if (::inet_pton(AF_INET, value.c_str(), &v4) != 1 && ::inet_pton(AF_INET6, value.c_str(), &v6) != 1) {
    throw api::InvalidInput("bind", "'" + value + "' is not an IP address");
  }
  return value;
}

}  // namespace

ServeOptions ReadServeOptions(std::span<const std::string> words) {
  const CommandLine line = ReadCommandLine(words);
  ServeOptions options;
  options.help = line.help;
  for (const GivenOption& given : line.given) {
    if (given.name == "port") options.port = PortOf(given.value);
    if (given.name == "bind") options.address = AddressOf(given.value);
  }
  // Thrown after the loop, so a bad value given before the problem word is reported first.
  if (!line.problem.empty()) throw UsageError(line.problem);
  return options;
}

}  // namespace hopwise::answers
