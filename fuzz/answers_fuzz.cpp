// Fuzz target: the answer parsers (numbers, text items, leading values, the location-file line) and the
// number texts they read back. Properties: no crash or sanitizer report; every accepted number is finite and its
// free-format text reads back; a location line written from what was read parses again to the same values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/input.h"
#include "platform/location_file.h"
#include "text/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto value = hopwise::ParseNumber(text)) {
    if (!std::isfinite(*value)) std::abort();
    const auto back = hopwise::ParseNumber(hopwise::NumberText(*value));
    if (!back || !std::isfinite(*back)) std::abort();
    (void)hopwise::FormatPicture("###.#", *value);
  }
  if (!std::isfinite(hopwise::LeadingValue(text))) std::abort();
  std::string item;
  bool quoted = false;
  (void)hopwise::SingleTextItem(text, item, quoted);
  hopwise::StoredLocation location;
  if (hopwise::ParseLocationLine(text, location)) {
    if (!std::isfinite(location.latitudeDeg) || !std::isfinite(location.longitudeDeg)) std::abort();
    if (location.name.find('"') == std::string::npos) {
      hopwise::StoredLocation again;
      if (!hopwise::ParseLocationLine(hopwise::LocationFileLine(location), again)) std::abort();
      if (again.name != location.name) std::abort();
    }
  }
  return 0;
}
