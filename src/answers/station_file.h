#pragma once
// The operator's station file: what one would otherwise type for every command (the transmitter, its antenna
// and power, the receivers one often works). It is only ever read.
//
//   name = "G4ABC"            # name or call of the transmitter
//   location = "IO91wm"       # a place as --tx takes it
//   antenna = "horizontal"    # horizontal, vertical or isotropic
//   height_m = 15
//   gain_dbd = 6
//   power_kw = 0.4
//   mode = "ft8"              # read predictions as this mode (wspr, ft8, ft4, cw, psk31, rtty, ssb, am)
//   noise = "rural"           # the receiver's surroundings: city, residential, rural or quiet
//   required_snr = -18        # dB in 2500 Hz, instead of the mode's
//   ssn = 105                 # solar activity: the smoothed sunspot number, or flux = 150 (one of them)
//   [receivers]
//   vk = "QF56"               # --rx vk
//   w1 = "FN31pr,Boston"
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hopwise::answers {

// A station file that cannot be used; the message names the file and, where there is one, the line.
class StationFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One value of the file, with the line it is on.
struct StationSetting {
  std::string text;     // a text value, or the number as written
  double number = 0.0;  // a number value
  int line = 0;
};

struct StationFile {
  std::filesystem::path path;  // where the file is looked for (empty when there is no such folder)
  bool namedInFull = true;     // messages give the whole path, else only the file's name
  bool found = false;
  std::optional<StationSetting> name;
  std::optional<StationSetting> location;
  std::optional<StationSetting> antenna;
  std::optional<StationSetting> heightM;
  std::optional<StationSetting> gainDbd;
  std::optional<StationSetting> powerKw;
  std::optional<StationSetting> mode;
  std::optional<StationSetting> noise;
  std::optional<StationSetting> requiredSnr;
  std::optional<StationSetting> sunspotNumber;
  std::optional<StationSetting> flux;
  struct Receiver {
    std::string name;
    StationSetting place;
  };
  std::vector<Receiver> receivers;  // in the order of the file

  // "station file <path> line <n>" (or without the line when it is 0), the start of every message about it.
  // Without namedInFull the path is the file's name alone.
  [[nodiscard]] std::string Where(int line) const;
};

// $XDG_CONFIG_HOME/hopwise/station.toml when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/hopwise/station.toml; empty when neither is set.
[[nodiscard]] std::filesystem::path StationFilePath(const char* xdgConfigHome, const char* home);

// Reads the file at `path`; a missing file is a StationFile that was not found. Throws StationFileError for a
// file that cannot be read, is not a regular file, is not TOML, or holds a key or a type it should not.
[[nodiscard]] StationFile ReadStationFile(const std::filesystem::path& path, bool namedInFull = true);

}  // namespace hopwise::answers
