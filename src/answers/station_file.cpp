#include "answers/station_file.h"

#include <toml++/toml.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "charts/utf8_text.h"

namespace hopwise::answers {
namespace {

// A station file is a few lines; anything far larger is not one.
constexpr std::uintmax_t kLargestFileBytes = 1 << 20;
// A station file nests one table. The TOML reader walks nested tables recursively, so a few hundred kilobytes of
// `[a.a.a...]` would run it out of stack: files nested deeper than this are refused before they are parsed.
constexpr int kDeepestNesting = 32;

// Whether the quote at text[i] opens a quoted text: it begins a key or a value, after nothing but blanks since the
// start of the line, an "=", a bracket or brace, a comma or a dot. (A quote elsewhere, as in 7'x', is no text to
// the TOML reader either, which refuses it there.)
bool OpensQuotedText(std::string_view text, std::size_t i) {
  while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  if (i == 0) return true;
  const char before = text[i - 1];
  return before == '\n' || before == '=' || before == '[' || before == '{' || before == ',' || before == '.';
}

// Skips the quoted text that starts at text[i] (a quote) and returns the index of its last character, counting
// the lines it spans. Tripled quotes span lines and may end in up to two more quotes; only "..." has escapes.
std::size_t EndOfQuoted(std::string_view text, std::size_t i, int& line) {
  const char quote = text[i];
  const std::string tripled(3, quote);
  const bool multiLine = text.substr(i, 3) == tripled;
  for (i += multiLine ? 3 : 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      if (!multiLine) return i - 1;  // not TOML; the parser says so
      ++line;
    } else if (c == '\\' && quote == '"' && i + 1 < text.size()) {
      if (text[++i] == '\n') ++line;
    } else if (!multiLine && c == quote) {
      return i;
    } else if (multiLine && text.substr(i, 3) == tripled) {
      i += 2;
      for (int more = 0; more < 2 && i + 1 < text.size() && text[i + 1] == quote; ++more) ++i;
      return i;
    }
  }
  return text.size() - 1;
}

// Appends the quoted text that starts at text[i] (a quote) to `ascii` as a basic text ("..." or """...""") with
// every character beyond ASCII as a \u or \U escape, a literal text's backslashes and double quotes escaped; returns
// the index of its last character and counts the lines it spans. `utf8` turns false at bytes that are not UTF-8.
std::size_t AppendQuotedInAscii(std::string_view text, std::size_t i, int& line, std::string& ascii, bool& utf8) {
  const char quote = text[i];
  const bool literal = quote == '\'';
  const std::string tripled(3, quote);
  const bool multiLine = text.substr(i, 3) == tripled;
  ascii += multiLine ? R"(""")" : R"(")";
  const auto content = [&](std::size_t k) {  // one character of the text; returns its last byte
    const char c = text[k];
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      if (c == '\n') ++line;
      if (literal && (c == '\\' || c == '"')) ascii += '\\';
      ascii += c;
      return k;
    }
    const std::size_t length = charts::Utf8SequenceLength(text, k);
    if (length == 0) {
      utf8 = false;
      ascii += '?';
      return k;
    }
    char32_t code = length == 2 ? byte & 0x1Fu : length == 3 ? byte & 0x0Fu : byte & 0x07u;
    for (std::size_t n = 1; n < length; ++n) code = (code << 6) | (static_cast<unsigned char>(text[k + n]) & 0x3Fu);
    char escape[16];
    std::snprintf(escape, sizeof escape, code > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(code));
    ascii += escape;
    return k + length - 1;
  };
  for (i += multiLine ? 3 : 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' && !multiLine) return i - 1;  // not TOML; the parser says so
    if (c == '\\' && !literal && i + 1 < text.size()) {
      ascii += c;
      i = content(i + 1);
    } else if (!multiLine && c == quote) {
      ascii += '"';
      return i;
    } else if (multiLine && text.substr(i, 3) == tripled) {
      // Up to two more quotes belong to the text.
      std::size_t run = 3;
      while (run < 5 && i + run < text.size() && text[i + run] == quote) ++run;
      for (std::size_t k = 3; k < run; ++k) content(i + k - 3);
      ascii += R"(""")";
      return i + run - 1;
    } else {
      i = content(i);
    }
  }
  return text.size() - 1;
}

// The file in ASCII, as the TOML reader is given it: the same TOML, with quoted texts as AppendQuotedInAscii
// writes them and what comments hold beyond ASCII as "?". TOML takes no character beyond ASCII elsewhere, and the
// TOML reader of Debian 12 stumbles over some of them (U+00E9 where it looks for a blank reaches a point its code
// marks as unreachable) instead of refusing them; in ASCII it never meets one. `problem` and `problemLine` say
// what stops the file: such a character outside quotes, or bytes that are not UTF-8.
std::string InAscii(std::string_view text, std::string& problem, int& problemLine) {
  std::string ascii;
  ascii.reserve(text.size());
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (c == '#') {
      for (; i < text.size() && text[i] != '\n'; ++i)
        ascii += static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : '?';
      --i;
    } else if ((c == '"' || c == '\'') && OpensQuotedText(text, i)) {
      const int first = line;
      bool utf8 = true;
      i = AppendQuotedInAscii(text, i, line, ascii, utf8);
      if (!utf8 && problem.empty()) {
        problem = "a quoted text that is not UTF-8";
        problemLine = first;
      }
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      if (problem.empty()) {
        problem = "a character beyond ASCII outside quotes (only a quoted text or a comment may hold one)";
        problemLine = line;
      }
      ascii += '?';
    } else {
      ascii += c;
    }
  }
  return ascii;
}

// The first line on which `text` nests tables, arrays or dotted keys deeper than kDeepestNesting, or 0. It reads
// TOML only as far as the depth needs: quoted text and comments are skipped; dots count in keys and table headers,
// not in values (numbers); a key's value sits one level below the key's table, an array's elements one below the
// array. Whatever else is wrong with the file is left to the parser.
int LineNestedTooDeep(std::string_view text) {
  enum class Mode { kKey, kValue, kHeader };
  struct Open {
    bool table;  // an inline table, else an array
    int depth;
  };
  std::vector<Open> open;  // the inline tables and arrays around the position, outermost first
  Mode mode = Mode::kKey;
  bool arrayOfTables = false;  // the header read is [[...]]
  int headerDepth = 0;         // of the last table header, whose keys are read at the top
  int dots = 0;                // in the key or header read so far
  int valueDepth = 0;          // of a value that starts here
  int line = 1;
  const auto tableDepth = [&] { return open.empty() ? headerDepth : open.back().depth; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      if (open.empty()) {
        mode = Mode::kKey;
        dots = 0;
      }
    } else if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if ((c == '"' || c == '\'') && OpensQuotedText(text, i)) {
      i = EndOfQuoted(text, i, line);
    } else if (mode == Mode::kValue) {
      if (c == '{' || c == '[') {
        open.push_back({c == '{', valueDepth});
        mode = c == '{' ? Mode::kKey : Mode::kValue;
        dots = 0;
        if (++valueDepth > kDeepestNesting) return line;
      } else if (c == ',' && !open.empty()) {
        mode = open.back().table ? Mode::kKey : Mode::kValue;
        dots = 0;
        valueDepth = open.back().depth + 1;
      } else if ((c == ']' || c == '}') && !open.empty()) {
        open.pop_back();
      }
    } else if (c == '.') {
      ++dots;
      if ((mode == Mode::kHeader ? 0 : tableDepth()) + dots + 1 > kDeepestNesting) return line;
    } else if (mode == Mode::kHeader) {
      if (c == ']') {
        // An array of tables holds its tables one level down.
        headerDepth = dots + 1 + (arrayOfTables ? 1 : 0);
        if (arrayOfTables && i + 1 < text.size() && text[i + 1] == ']') ++i;
        mode = Mode::kKey;
        dots = 0;
        if (headerDepth > kDeepestNesting) return line;
      }
    } else if (c == '[' && open.empty()) {
      mode = Mode::kHeader;
      dots = 0;
      arrayOfTables = i + 1 < text.size() && text[i + 1] == '[';
      if (arrayOfTables) ++i;
    } else if (c == '=') {
      valueDepth = tableDepth() + dots + 1;
      mode = Mode::kValue;
      dots = 0;
      if (valueDepth > kDeepestNesting) return line;
    } else if (c == '}' && !open.empty()) {
      open.pop_back();  // an empty inline table
      mode = Mode::kValue;
    }
  }
  return 0;
}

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
  std::string where = "station file " + (namedInFull ? path.string() : path.filename().string());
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

StationFile ReadStationFile(const std::filesystem::path& path, bool namedInFull) {
  StationFile file;
  file.path = path;
  file.namedInFull = namedInFull;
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

  std::string refusal;
  int refusalLine = 0;
  const std::string text = InAscii(content.str(), refusal, refusalLine);
  if (!refusal.empty()) throw StationFileError(file.Where(refusalLine) + ": " + refusal);
  if (const int line = LineNestedTooDeep(text); line > 0) {
    throw StationFileError(file.Where(line) + ": nested more than " + std::to_string(kDeepestNesting) +
                           " tables or arrays deep");
  }
  toml::table table;
  try {
    table = toml::parse(text, path.string());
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
    } else if (name == "mode") {
      file.mode = TextSetting(file, node, name);
    } else if (name == "noise") {
      file.noise = TextSetting(file, node, name);
    } else if (name == "required_snr") {
      file.requiredSnr = NumberSetting(file, node, name);
    } else if (name == "ssn") {
      file.sunspotNumber = NumberSetting(file, node, name);
    } else if (name == "flux") {
      file.flux = NumberSetting(file, node, name);
    } else if (name == "receivers") {
      const auto* receivers = node.as_table();
      if (receivers == nullptr) throw StationFileError(file.Where(LineOf(node)) + ": receivers must be a table");
      for (const auto& [receiver, place] : *receivers) {
        file.receivers.push_back({std::string(receiver.str()), TextSetting(file, place, receiver.str())});
      }
    } else {
      throw StationFileError(
          file.Where(static_cast<int>(key.source().begin.line)) + ": unknown key '" + std::string(name) +
          "' (name, location, antenna, height_m, gain_dbd, power_kw, mode, noise, required_snr, ssn, flux, "
          "[receivers])");
    }
  }
  std::stable_sort(
      file.receivers.begin(), file.receivers.end(),
      [](const StationFile::Receiver& a, const StationFile::Receiver& b) { return a.place.line < b.place.line; });
  return file;
}

}  // namespace hopwise::answers
