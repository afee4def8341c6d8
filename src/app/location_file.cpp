/*
 * Stores one location as a quoted name and two numbers, and reads it back. Reading takes a bounded
 * piece of the file; ParseLocationLine finds the quotes and then reads two number fields in turn,
 * one position moving forward through the text. Writing puts the same layout into a temporary file
 * and renames it over the target. The parser reports a bad line by returning false, while the two
 * file functions throw ProgramFailure.
 */
#include "app/location_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "console/failure.h"
#include "console/format.h"

namespace hopwise {
namespace {

// Reads one number field: blanks before it, ended by a blank, a comma or the end of the line.
bool ReadNumberField(const std::string& text, std::size_t& pos, float& value) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  std::size_t end = pos;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',' && text[end] != '\r' &&
         text[end] != '\n') {
    ++end;
  }
  // An empty field, as between two commas in a row, is a failure and does not count as zero.
  if (end == pos) return false;
  const auto parsed = ParseNumber(std::string_view(text).substr(pos, end - pos));
  if (!parsed) return false;
  value = *parsed;
  pos = end;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  // At most one comma is taken after the number: from "48.2 , 123.3" the position ends on the
  // blank before 123.3, which the next call skips.
  if (pos < text.size() && text[pos] == ',') ++pos;
  return true;
}

}  // namespace

std::string LocationFileLine(const StoredLocation& location) {
  // No separator is added here, so the blanks in front of the numbers have to come from
  // FreeFormat.
  return "\"" + location.name + "\"" + FreeFormat(location.latitudeDeg) + FreeFormat(location.longitudeDeg) + "\r\n";
}

bool ParseLocationLine(const std::string& text, StoredLocation& location) {
  const std::size_t open = text.find('"');
  if (open == std::string::npos) return false;
  const std::size_t close = text.find('"', open + 1);
  if (close == std::string::npos) return false;
  // Filled apart and copied at the very end, so that a line failing halfway leaves the caller's
  // location unchanged.
  StoredLocation read;
  read.name = text.substr(open + 1, close - open - 1);
  std::size_t pos = close + 1;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos < text.size() && text[pos] == ',') ++pos;
  if (!ReadNumberField(text, pos, read.latitudeDeg)) return false;
  if (!ReadNumberField(text, pos, read.longitudeDeg)) return false;
  location = read;
  return true;
}

StoredLocation ReadLocationFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    throw ProgramFailure(FailureCode::kFileNotFound, StepNumber::kReadLocationFile, "location file not found");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw ProgramFailure(FailureCode::kPathFileAccess, StepNumber::kReadLocationFile, "location file unreadable");
  }
  // The record may run over several physical lines only if it was edited by hand; read the first 4 KiB.
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer puts the stream into a failed state, which is expected here;
  // gcount tells how many bytes arrived, and the rest of the buffer is cut off.
  text.resize(static_cast<std::size_t>(in.gcount()));
  StoredLocation location;
  if (!ParseLocationLine(text, location)) {
    throw ProgramFailure(FailureCode::kInputPastEnd, StepNumber::kReadLocationFile, "location file malformed");
  }
  return location;
}

void WriteLocationFile(const std::filesystem::path& path, const StoredLocation& location) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      // The failure code depends on errno as the failed open left it, so no other call may come
      // between the two.
      const FailureCode code = errno == EACCES || errno == EROFS ? FailureCode::kPermissionDenied
                               : errno == ENOENT                 ? FailureCode::kPathNotFound
                                                                 : FailureCode::kPathFileAccess;
      throw ProgramFailure(code, StepNumber::kStoreLocationFile, "location file cannot be created");
    }
    out << LocationFileLine(location);
    // The flush brings out errors of buffered output, such as a full disk, while the old file is
    // still untouched; without it they could pass unnoticed until after the check.
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      throw ProgramFailure(FailureCode::kDiskFull, StepNumber::kStoreLocationFile, "location file not written");
    }
  }
  std::error_code error;
  // The block above has closed the stream by now. Both names lie in the same folder, so the rename
  // replaces the old file in one step.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw ProgramFailure(FailureCode::kPathFileAccess, StepNumber::kStoreLocationFile, "location file not replaced");
  }
}

}  // namespace hopwise
