#include "answers/station_file.h"

#include <toml++/toml.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace hopwise::answers {
namespace {

// A station file is a few lines; anything far larger is not one.
constexpr std::uintmax_t kLargestFileBytes = 1 << 20;

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

StationSetting TextSetting(const StationFile& file, const toml::node& node, std::string_view key) {
  const auto* text = node.as_string();
  if (text == nullptr) throw StationFileError(file.Where(LineOf(node)) + ": " + std::string(key) + " must be a text");
  return StationSetting{text->get(), 0.0, LineOf(node)};
}

StationSetting NumberSetting(const StationFile& file, const toml::node& node, std::string_view key) {
  StationSetting setting;
  setting.line = LineOf(node);
  if (const auto* integer = node.as_integer()) {
    setting.number = static_cast<double>(integer->get());
  } else if (const auto* real = node.as_floating_point()) {
    setting.number = real->get();
  } else {
    throw StationFileError(file.Where(setting.line) + ": " + std::string(key) + " must be a number");
  }
  std::ostringstream text;
  text << setting.number;
  setting.text = text.str();
  return setting;
}

}  // namespace

std::string StationFile::Where(int line) const {
  std::string where = "station file " + path.string();
  if (line > 0) where += " line " + std::to_string(line);
  return where;
}

std::filesystem::path StationFilePath(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    return std::filesystem::path(xdgConfigHome) / "hopwise" / "station.toml";
  }
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".config" / "hopwise" / "station.toml";
  return {};
}

StationFile ReadStationFile(const std::filesystem::path& path) {
  StationFile file;
  file.path = path;
  if (path.empty()) return file;
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return file;
  if (error) throw StationFileError(file.Where(0) + ": cannot be read (" + error.message() + ")");
  if (status.type() != std::filesystem::file_type::regular) {
    throw StationFileError(file.Where(0) + ": is not a regular file");
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLargestFileBytes) throw StationFileError(file.Where(0) + ": is too large to be a station file");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  if (!in) throw StationFileError(file.Where(0) + ": cannot be read");
  file.found = true;

  toml::table table;
  try {
    table = toml::parse(content.str(), path.string());
  } catch (const toml::parse_error& problem) {
    throw StationFileError(file.Where(static_cast<int>(problem.source().begin.line)) + ": " +
                           std::string(problem.description()));
  }
  for (const auto& [key, node] : table) {
    const std::string_view name = key.str();
    if (name == "name") {
      file.name = TextSetting(file, node, name);
    } else if (name == "location") {
      file.location = TextSetting(file, node, name);
    } else if (name == "antenna") {
      file.antenna = TextSetting(file, node, name);
    } else if (name == "height_m") {
      file.heightM = NumberSetting(file, node, name);
    } else if (name == "gain_dbd") {
      file.gainDbd = NumberSetting(file, node, name);
    } else if (name == "power_kw") {
      file.powerKw = NumberSetting(file, node, name);
    } else if (name == "receivers") {
      const auto* receivers = node.as_table();
      if (receivers == nullptr) throw StationFileError(file.Where(LineOf(node)) + ": receivers must be a table");
      for (const auto& [receiver, place] : *receivers) {
        file.receivers.push_back({std::string(receiver.str()), TextSetting(file, place, receiver.str())});
      }
    } else {
      throw StationFileError(file.Where(static_cast<int>(key.source().begin.line)) + ": unknown key '" +
                             std::string(name) +
                             "' (name, location, antenna, height_m, gain_dbd, power_kw, [receivers])");
    }
  }
  std::stable_sort(
      file.receivers.begin(), file.receivers.end(),
      [](const StationFile::Receiver& a, const StationFile::Receiver& b) { return a.place.line < b.place.line; });
  return file;
}

}  // namespace hopwise::answers
