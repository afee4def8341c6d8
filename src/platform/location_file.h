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

// Reads the file. A missing file is FileNotFound (53); one the user may not read is PermissionDenied (70); a FIFO,
// directory or device is PathFileAccess (75) and is not opened for reading; a file without a quoted name and two
// numbers that make a position on the Earth is InputPastEnd (62). The failure's text says which.
[[nodiscard]] StoredLocation ReadLocationFile(const std::filesystem::path& path);

// Writes the file so that neither an interrupted write nor another program storing at the same time can leave it
// truncated or mixed: the record goes to a new temporary file of a unique name in the file's folder, created
// exclusively, flushed to disk and then renamed over the file. A symbolic link is updated at the file it names;
// the file keeps its permissions. A file the user may not write is PermissionDenied (70) and stays unchanged;
// one that is not a regular file is PathFileAccess (75); any other failure is a ProgramFailure too.
void WriteLocationFile(const std::filesystem::path& path, const StoredLocation& location);

// Parses the line layout; false when it holds no quoted name and two numbers, or when the numbers are no
// latitude and longitude.
[[nodiscard]] bool ParseLocationLine(const std::string& text, StoredLocation& location);

}  // namespace hopwise
