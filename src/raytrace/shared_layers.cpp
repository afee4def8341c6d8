#include "raytrace/shared_layers.h"

#include <bit>

namespace hopwise {
namespace {

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

}  // namespace

GeoPoint SharedLayers::PointAt(const GreatCircleWalk& path, float arcDeg) {
  const std::array<std::uint32_t, 4> key{Bits(path.Start().latitudeDeg), Bits(path.Start().longitudeDeg),
                                         Bits(path.BearingDeg()), Bits(arcDeg)};
  const auto [entry, added] = points_.try_emplace(key);
  if (added) entry->second = path.PointAt(arcDeg);
  return entry->second;
}

ELayerResult SharedLayers::ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                  float elevationDeg, float frequencyMhz) {
  const std::array<std::uint32_t, 5> key{Bits(hourUtc), Bits(point.latitudeDeg), Bits(point.longitudeDeg),
                                         Bits(declinationDeg), Bits(sunspotNumber)};
  const auto [entry, added] = eLayers_.try_emplace(key);
  if (added) {
    entry->second.raisedHourUtc = hourUtc;
    entry->second.layer = EAtPoint(entry->second.raisedHourUtc, point, declinationDeg, sunspotNumber);
  }
  hourUtc = entry->second.raisedHourUtc;
  const auto [secant, newSecant] = eSecants_.try_emplace({Bits(elevationDeg)});
  if (newSecant) secant->second = ESecant(elevationDeg);
  ELayerResult layer = entry->second.layer;
  CompleteEForMode(secant->second, frequencyMhz, layer);
  return layer;
}

F2Result SharedLayers::F2Layer(const F2Inputs& in) {
  const std::array<std::uint32_t, 7> key{
      Bits(in.point.latitudeDeg), Bits(in.point.longitudeDeg), Bits(in.hourUtc),       Bits(in.fractionalMonth),
      Bits(in.sunspotNumber),     Bits(in.f2HeightBaseKm),     Bits(in.declinationDeg)};
  const auto [entry, added] = f2Layers_.try_emplace(key);
  if (added) entry->second = F2AtPoint(in);
  F2Result layer = entry->second;
  const auto [secant, newSecant] = f2Secants_.try_emplace({Bits(in.elevationDeg), Bits(layer.f2HeightKm)});
  if (newSecant) secant->second = F2Secant(in.elevationDeg, layer.f2HeightKm);
  CompleteF2ForMode(in, secant->second, layer);
  return layer;
}

}  // namespace hopwise
