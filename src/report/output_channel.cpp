#include "report/output_channel.h"

#include <string>

#include "text/format.h"

namespace hopwise {
namespace {

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' '); }

}  // namespace

void OutputChannel::WriteFree(float value) { WriteText(FreeFormat(value)); }
void OutputChannel::WriteFree(int value) { WriteText(FreeFormat(value)); }
void OutputChannel::WritePicture(std::string_view picture, float value) { WriteText(FormatPicture(picture, value)); }

void OutputChannel::ToColumn(int column) {
  if (Column() > column) EndLine();
  WriteText(Blanks(column - Column()));
}

void OutputChannel::NextZone() {
  const int current = Column();
  const int zone = NextPrintZone(current);
  if (zone == 0) {
    // Past the last zone the next one is the first of the next line.
    EndLine();
  } else {
    WriteText(Blanks(zone - current));
  }
}

}  // namespace hopwise
