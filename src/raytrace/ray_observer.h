#pragma once
// What the ray tracer tells a viewer while it works: every candidate it starts, every step of the ray across the
// layers and every reason a candidate fails. The engine computes the same whoever watches; a run without a viewer
// passes the null observer, which draws and formats nothing.
#include <string_view>

namespace hopwise {

// The three lines a traced ray crosses, as a side view of the path shows them.
enum class DiagramRow { kGround, kELayer, kFLayer };

class RayObserver {
 public:
  virtual ~RayObserver() = default;

  // A candidate at the step time (hours UTC) and its elevation (degrees) is about to be traced.
  virtual void CandidateStarted(float timeUtc, float elevationDeg) = 0;
  // The ray moves on by one glyph ("/", "\\" or "\\/") on a row.
  virtual void Glyph(DiagramRow row, std::string_view glyph) = 0;
  // A failure at the E or F row ("E LAYER REFRACTION, MODE FAILS").
  virtual void LayerMessage(DiagramRow row, std::string_view text) = 0;
  // The candidate needed more E hops than `mostEHops`.
  virtual void EHopLimitExceeded(int mostEHops) = 0;
  // A note under the ground line, after which the ray goes on ("E LAYER REFRACTION 1ST HOP").
  virtual void Note(std::string_view text) = 0;
  // A message that ends the candidate ("MUF TOO LOW TO CONTINUE THIS PATH.").
  virtual void MessageLine(std::string_view text) = 0;
  // The candidate reached the receiver as this mode.
  virtual void ModeComplete(std::string_view modeLabel) = 0;
};

// Watches nothing.
class NullRayObserver final : public RayObserver {
 public:
  void CandidateStarted(float, float) override {}
  void Glyph(DiagramRow, std::string_view) override {}
  void LayerMessage(DiagramRow, std::string_view) override {}
  void EHopLimitExceeded(int) override {}
  void Note(std::string_view) override {}
  void MessageLine(std::string_view) override {}
  void ModeComplete(std::string_view) override {}
};

}  // namespace hopwise
