// S-meter readings of signals in dB over 0.5 microvolt: the units below S9, the steps of ten above it, S1 as the
// lowest reading and the figure in dB over S9.
#include "iono/s_meter.h"

#include <gtest/gtest.h>

#include <limits>

namespace hopwise {
namespace {

TEST(SMeterTest, ReadingsOfSignals) {
  struct Case {
    float signalDb;
    const char* text;
    float dbOverS9;
  };
  const Case cases[] = {
      {40.0f, "S9", 0.0f},     {39.0f, "S8", -1.0f},    {34.0f, "S8", -6.0f},     {33.9f, "S7", -6.1f},
      {28.0f, "S7", -12.0f},   {-8.0f, "S1", -48.0f},   {-9.0f, "S1", -49.0f},    {-10.0f, "S1", -50.0f},
      {-60.0f, "S1", -100.0f}, {46.0f, "S9", 6.0f},     {49.9f, "S9", 9.9f},      {50.0f, "S9+10", 10.0f},
      {59.0f, "S9+10", 19.0f}, {60.0f, "S9+20", 20.0f}, {100.0f, "S9+60", 60.0f}, {200.0f, "S9+90", 160.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signalDb);
    const SMeterReading reading = SMeterFromSignal(c.signalDb);
    EXPECT_EQ(reading.text, c.text);
    EXPECT_FLOAT_EQ(reading.dbOverS9, c.dbOverS9);
  }
  const SMeterReading none = SMeterFromSignal(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(none.dbOverS9, 0.0f);
}

}  // namespace
}  // namespace hopwise
