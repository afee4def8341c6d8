#pragma once
// The transmitter-location file HOPWISE.QTH: one line holding the quoted name and the latitude and longitude in
// free format, ended by carriage return and line feed:  "Victoria" 48.2  123.3
#include <filesystem>
#include <string>

namespace hopwise {

struct StoredLocation {
  std::string name;
  float latitudeDeg = 0.0f;
  float longitudeDeg = 0.0f;
};

[[nodiscard]] std::string LocationFileLine(const StoredLocation& location);

// Reads the file. A missing file is FileNotFound (53); a file without a quoted name and two numbers is
// InputPastEnd (62).
[[nodiscard]] StoredLocation ReadLocationFile(const std::filesystem::path& path);

// Writes the file so that an interrupted write never leaves it truncated: a temporary file in the same folder is
// written completely and then renamed over the old one. A file that cannot be written is a ProgramFailure.
void WriteLocationFile(const std::filesystem::path& path, const StoredLocation& location);

// Parses the line layout; false when it holds no quoted name and two numbers.
[[nodiscard]] bool ParseLocationLine(const std::string& text, StoredLocation& location);

}  // namespace hopwise
