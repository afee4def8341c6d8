#pragma once
// The small values the library shares with the models beneath it, so that neither copies them into the other:
// the way round the great circle, a grey-line opening's minutes and one hop of the per-hop MUF listing. Included
// by hopwise.h; nothing here needs more than the language.

namespace hopwise::api {

// The short way round the great circle, or the long way round the other side.
enum class PathDirection { kShort, kLong };

// A possible grey-line opening in minutes of the UTC day; the end may pass 1440 (it runs into the next day).
struct MinuteWindow {
  int startMinute = 0;
  int endMinute = 0;
};

// One hop of the per-hop MUF listing, at its midpoint.
struct HopMuf {
  float hopNumber = 0.0f;   // 1, 2, ...
  float distanceKm = 0.0f;  // of the hop's midpoint from the transmitter
  float f2MufMhz = 0.0f;
  float f2HeightKm = 0.0f;
  float eMufMhz = 0.0f;
};

}  // namespace hopwise::api
