#include "server/web_api.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "cli/command_line.h"
#include "cli/options.h"

namespace hopwise::web {
namespace {

struct Endpoint {
  std::string_view path;
  std::string_view subcommand;
  bool svg;
  [[nodiscard]] bool Map() const { return subcommand == "map"; }
};

constexpr std::array<Endpoint, 9> kEndpoints{{
    {"/api/sun", "sun", false},
    {"/api/muf", "muf", false},
    {"/api/hops", "hops", false},
    {"/api/predict", "predict", false},
    {"/api/bands", "bands", false},
    {"/api/map", "map", false},
    {"/chart/bands.svg", "bands", true},
    {"/chart/muf.svg", "muf", true},
    {"/chart/map.svg", "map", true},
}};

const Endpoint* EndpointOf(std::string_view path) {
  for (const Endpoint& endpoint : kEndpoints) {
    if (endpoint.path == path) return &endpoint;
  }
  return nullptr;
}

// Options that name a file of the machine or change the form of the answer: the server decides those.
const std::set<std::string, std::less<>> kServerOwnedOptions{"format", "output", "svg", "help"};
// An option of the command line without a value (--long, --all-modes, ...).
bool IsFlag(std::string_view name, std::string_view subcommand) {
  const cli::OptionRule* rule = cli::FindOption(name, subcommand);
  return rule != nullptr && rule->valueName.empty();
}

// A name as the options are spelt without their dashes: a leading "-" would make "-h" the command line's --h.
bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > kLongestParameterName || name.front() == '-') return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The parameter a command-line message names: the first "--name" in it.
std::optional<std::string> NamedOption(const std::string& message) {
  static const std::regex option("--([a-z0-9][a-z0-9-]*)");
  std::smatch match;
  if (std::regex_search(message, match, option)) return match[1].str();
  return std::nullopt;
}

struct CommandRun {
  int status = 0;
  std::string out;
  std::string err;
};

CommandRun RunCommand(const std::vector<std::string>& words, const cli::CommandEnvironment& environment) {
  std::ostringstream out;
  std::ostringstream err;
  CommandRun run;
  run.status = cli::RunSubcommand(words, environment, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// An anonymous in-memory file the chart writer writes to: nothing reaches the disk.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("hopwise-chart", MFD_CLOEXEC)) {}
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  [[nodiscard]] bool Valid() const { return fd_ >= 0; }
  [[nodiscard]] std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  [[nodiscard]] std::string Contents() const {
    std::string text;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
      const ssize_t got = ::pread(fd_, buffer, sizeof buffer, offset);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      offset += got;
    }
    return text;
  }

 private:
  int fd_;
};

Answer Refusal(const Endpoint& endpoint, const std::string& err) {
  // "hopwise bands: option --ssn: out of range" -> the message after the command's name.
  std::string message = err;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  const std::string prefix = "hopwise " + std::string(endpoint.subcommand) + ": ";
  if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
  std::optional<std::string> parameter = NamedOption(message);
  if (message.rfind("unknown option", 0) == 0) {
    return BadRequest(parameter, "not a parameter of " + std::string(endpoint.path));
  }
  // "option --ssn: out of range" names its option in the parameter already.
  if (parameter) {
    const std::string named = "option --" + *parameter + ": ";
    if (message.rfind(named, 0) == 0) message.erase(0, named.size());
  }
  return BadRequest(parameter, message);
}

}  // namespace

Answer ErrorAnswer(int status, std::string_view reason) {
  nlohmann::json body;
  body["error"] = {{"parameter", nullptr}, {"reason", std::string(reason)}};
  return Answer{status, kJsonMediaType, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"};
}

Answer BadRequest(std::optional<std::string_view> parameter, std::string_view reason) {
  nlohmann::json body;
  body["error"] = {{"parameter", parameter ? nlohmann::json(std::string(*parameter)) : nlohmann::json(nullptr)},
                   {"reason", std::string(reason)}};
  return Answer{400, kJsonMediaType, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"};
}

bool IsAnswerPath(std::string_view path) {
  const Endpoint* endpoint = EndpointOf(path);
  return endpoint != nullptr && cli::IsSubcommand(endpoint->subcommand);
}

std::vector<std::string> OptionsOfQuery(const QueryParameters& query, std::string_view subcommand) {
  if (query.size() > kMostParameters) {
    throw BadParameter{"", "more than " + std::to_string(kMostParameters) + " parameters"};
  }
  std::set<std::string, std::less<>> seen;
  std::vector<std::string> options;
  for (const auto& [name, value] : query) {
    if (!ValidName(name)) {
      throw BadParameter{name.substr(0, kLongestParameterName), "not a parameter of the web page"};
    }
    if (!seen.insert(name).second) throw BadParameter{name, "given more than once"};
    if (kServerOwnedOptions.count(name)) throw BadParameter{name, "not a parameter of the web page"};
    if (value.size() > kLongestParameterValue) {
      throw BadParameter{name, "longer than " + std::to_string(kLongestParameterValue) + " characters"};
    }
    if (IsFlag(name, subcommand)) {
      const std::string word = Lower(value);
      if (word.empty() || word == "1" || word == "true" || word == "yes" || word == "on") {
        options.push_back("--" + name);
      } else if (!(word == "0" || word == "false" || word == "no" || word == "off")) {
        throw BadParameter{name, "expected true or false, got '" + value + "'"};
      }
      continue;
    }
    options.push_back("--" + name + "=" + value);
  }
  return options;
}

Answer AnswerRequest(std::string_view path, const QueryParameters& query, const cli::CommandEnvironment& environment) {
  const Endpoint* endpoint = EndpointOf(path);
  if (endpoint == nullptr || !cli::IsSubcommand(endpoint->subcommand)) {
    return ErrorAnswer(404, "no such page: " + std::string(path));
  }
  std::vector<std::string> arguments{std::string(endpoint->subcommand)};
  // A map is one hour per request: a day of maps is more work than one answer may take.
  if (endpoint->Map()) {
    for (const auto& [name, value] : query) {
      if (name == "from" || name == "to") return BadRequest(name, "the web page maps one hour at a time: give hour");
    }
  }
  try {
    for (std::string& option : OptionsOfQuery(query, endpoint->subcommand)) arguments.push_back(std::move(option));
  } catch (const BadParameter& bad) {
    return BadRequest(bad.parameter.empty() ? std::nullopt : std::optional<std::string_view>(bad.parameter),
                      bad.reason);
  }
  if (!endpoint->svg) {
    arguments.emplace_back("--format=json");
    const CommandRun run = RunCommand(arguments, environment);
    if (run.status == 2) return Refusal(*endpoint, run.err);
    if (run.status != 0) return ErrorAnswer(500, "the answer could not be computed");
    return Answer{200, kJsonMediaType, run.out};
  }
  const MemoryFile chart;
  if (!chart.Valid()) return ErrorAnswer(503, "no memory for the chart");
  arguments.push_back("--format=csv");
  arguments.push_back("--svg=" + chart.Path());
  const CommandRun run = RunCommand(arguments, environment);
  if (run.status == 2) return Refusal(*endpoint, run.err);
  if (run.status != 0) return ErrorAnswer(500, "the chart could not be drawn");
  return Answer{200, kSvgMediaType, chart.Contents()};
}

}  // namespace hopwise::web
