#include "raytrace/shared_layers.h"

#include <bit>

namespace hopwise {
namespace {

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

}  // namespace

ELayerResult SharedLayers::ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                  float elevationDeg, float frequencyMhz) {
  const std::array<std::uint32_t, 5> key{Bits(hourUtc), Bits(point.latitudeDeg), Bits(point.longitudeDeg),
                                         Bits(declinationDeg), Bits(sunspotNumber)};
  const auto [entry, added] = eLayers_.FindOrAdd(key);
  if (added) {
    entry->raisedHourUtc = hourUtc;
    entry->layer = EAtPointOfTrig(entry->raisedHourUtc, point, LatitudeTrig(point.latitudeDeg),
                                  DeclinationTrig(declinationDeg), sunspotNumber);
  }
  hourUtc = entry->raisedHourUtc;
  ELayerResult layer = entry->layer;
  CompleteEForMode(ESecantAt(elevationDeg), frequencyMhz, layer);
  return layer;
}

F2Result SharedLayers::F2Layer(const F2Inputs& in) {
  const std::array<std::uint32_t, 7> key{
      Bits(in.point.latitudeDeg), Bits(in.point.longitudeDeg), Bits(in.hourUtc),       Bits(in.fractionalMonth),
      Bits(in.sunspotNumber),     Bits(in.f2HeightBaseKm),     Bits(in.declinationDeg)};
  const auto [entry, added] = f2Layers_.FindOrAdd(key);
  if (added) {
    *entry = F2AtPointOfTrig(in, DateTerms(in.fractionalMonth, in.sunspotNumber), LatitudeTrig(in.point.latitudeDeg),
                             DeclinationTrig(in.declinationDeg));
  }
  F2Result layer = *entry;
  CompleteF2ForMode(in, F2SecantOf(in.elevationDeg, layer.f2HeightKm), layer);
  return layer;
}

}  // namespace hopwise
