// Fuzz target: whole scripted sessions. The input is split into lines: the first line is the content of a
// (possibly damaged) HOPWISE.QTH, the rest are the operator's answers. Properties: no crash, no sanitizer report,
// the session ends (libFuzzer's -timeout catches a hang), no "NaN"/"inf" figure is ever formatted (the strict
// number build aborts on one), and the location file is never left truncated. Every file it writes is in its own
// work folder, whatever path the answers type.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dialogue/program.h"
#include "console/scripted_backend.h"
#include "platform/failure.h"
#include "platform/location_file.h"

namespace {

const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    auto path = std::filesystem::temp_directory_path() / ("hopwise_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 20000) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t firstEnd = input.find('\n');
  const std::string qth = input.substr(0, firstEnd);
  const std::string answers = firstEnd == std::string::npos ? std::string() : input.substr(firstEnd + 1);

  hopwise::AppEnvironment environment;
  environment.locationFile = WorkDir() / "HOPWISE.QTH";
  environment.today = hopwise::CalendarDate{22, 12, 2026};
  environment.channels.printerPath = WorkDir() / "HOPWISE.PRN";
  environment.channels.defaultFilePath = WorkDir() / "PATH.TXT";
  // Every path typed at the file question, "/etc/passwd" or "../../x" too, names a file in the work folder.
  environment.channels.fileFolder = WorkDir();
  std::filesystem::remove(environment.locationFile);
  std::filesystem::remove(environment.channels.printerPath);
  if (!qth.empty() && qth != "-") {
    std::ofstream out(environment.locationFile, std::ios::binary);
    out << qth;
  }
  // The work folder is the working folder too, so that nothing else is written anywhere else.
  std::filesystem::current_path(WorkDir());

  std::istringstream in(answers);
  std::ostringstream transcript;
  hopwise::ScriptedBackend backend(in, transcript);
  hopwise::Console console(backend);
  try {
    (void)hopwise::RunProgram(console, environment);
  } catch (const hopwise::EndOfInput&) {
  }
  console.Finish();

  // A location file that exists must hold a whole record.
  std::error_code error;
  if (std::filesystem::exists(environment.locationFile, error)) {
    std::ifstream stored(environment.locationFile, std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    hopwise::StoredLocation location;
    if (line != qth && !hopwise::ParseLocationLine(line, location)) std::abort();
  }
  return 0;
}
