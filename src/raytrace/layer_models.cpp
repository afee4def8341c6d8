/*
 * Places control points along a great circle and evaluates the E and F2 layers, ground loss and
 * signal budget there, reusing earlier figures whenever the inputs match bit for bit. A placed
 * point and its zenith angle become the last point, which the layer calls then read, so a layer
 * asked right after its point is placed skips most of the trigonometry. In turn, each layer call
 * notes its hour and declination, from which the next placement works out zenith angles in
 * advance. Kept points are valid for one walk only and are dropped when the start or bearing
 * changes. Nearly every method changes this shared state, even when it only looks something up.
 */
#include "raytrace/layer_models.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "geo/sun_position.h"

namespace hopwise {
namespace {

// Comparing bits keeps reuse exact: 0.0 and -0.0 count as different, which costs a recalculation,
// and a NaN matches the same NaN, which == would never do.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

// The first slot to look in for an arc: the top bits of a multiplicative hash of its bit pattern.
std::size_t LayerModels::SlotOf(std::uint32_t arcBits) {
  // The product wraps modulo 2^32, and the shift by 32 - 8 = 24 leaves 0..255, so the index always
  // lies within the table.
  return static_cast<std::size_t>((arcBits * 0x9e3779b1u) >> (32 - kPointSlotBits));
}

// Linear probing from the arc's first slot. The caller tells a hit from a free slot by comparing
// the slot's generation with the current one. The loop ends because Keep leaves at least half of
// the slots free.
std::size_t LayerModels::SlotFor(std::uint32_t arcBits) const {
  std::size_t slot = SlotOf(arcBits);
  while (points_[slot].generation == generation_ && points_[slot].arcBits != arcBits) {
    // The mask wraps 255 + 1 to 0, which works only while the number of slots is a power of two.
    slot = (slot + 1) & (kPointSlots - 1);
  }
  return slot;
}

// The slot must come from SlotFor for an arc that is not kept yet; otherwise pointsUsed_ would
// count the arc twice.
void LayerModels::Keep(std::size_t slot, std::uint32_t arcBits, const WalkedPoint& point, const KeptZenith& zenith) {
  // With 256 slots, 128 points fit (2 * 128 = 256); the next gives 258 and empties the table
  // first. The slot passed in was probed in the old generation, so the arc starts again at its
  // first slot, which is now free.
  if (2 * (pointsUsed_ + 1) > kPointSlots) {
    ForgetPoints();
    slot = SlotOf(arcBits);
  }
  points_[slot] = PointSlot{arcBits, generation_, point, zenith};
  ++pointsUsed_;
}

// Entries that are skipped, or all of them before any zenith angle has been asked for, stay as the
// caller set them, so `out` must come in with `kept` at 0.
template <std::size_t N>
void LayerModels::ZenithsAhead(const std::array<WalkedPoint, N>& points, std::size_t count, LayersAhead layerAt,
                               std::array<KeptZenith, N>& out) {
  if (!sunHourUtc_) return;
  const float hourUtc = *sunHourUtc_;
  const SineCosine declination = DeclinationTrig(sunDeclinationDeg_);
  const std::uint32_t hourBits = std::bit_cast<std::uint32_t>(hourUtc);
  const std::uint32_t declinationBits = std::bit_cast<std::uint32_t>(sunDeclinationDeg_);
#pragma GCC unroll 4
  for (std::size_t i = 0; i < count; ++i) {
    if ((layerAt & LayerAt(i)) == 0) continue;
    out[i] =
        KeptZenith{hourBits, declinationBits,
                   SolarZenithAngleOfTrig(hourUtc, points[i].latitude, points[i].point.longitudeDeg, declination), 1};
  }
}

// The hour and declination are noted even on a hit, since ZenithsAhead takes them as its guess for
// the next points. An angle worked out here is returned without being stored with the point.
float LayerModels::ZenithAt(float hourUtc, GeoPoint point, float declinationDeg) {
  sunHourUtc_ = hourUtc;
  sunDeclinationDeg_ = declinationDeg;
  // The coordinates are checked too, because a caller may ask for a layer at a point other than
  // the last one placed.
  if (lastPoint_ && lastZenith_.kept != 0 && Same(lastPoint_->point.latitudeDeg, point.latitudeDeg) &&
      Same(lastPoint_->point.longitudeDeg, point.longitudeDeg) &&
      lastZenith_.hourBits == std::bit_cast<std::uint32_t>(hourUtc) &&
      lastZenith_.declinationBits == std::bit_cast<std::uint32_t>(declinationDeg)) {
    return lastZenith_.zenithDeg;
  }
  return SolarZenithAngleOfTrig(hourUtc, LatitudeTrig(point.latitudeDeg), point.longitudeDeg,
                                DeclinationTrig(declinationDeg));
}

GeoPoint LayerModels::PointAt(GeoPoint start, float bearingDeg, float arcDeg) {
  // This has to come before the slot lookup: a new walk starts a new generation, and a slot found
  // earlier could hold a point of the old path.
  const GreatCircleWalk& walk = WalkFrom(start, bearingDeg);
  const std::uint32_t arcBits = std::bit_cast<std::uint32_t>(arcDeg);
  const std::size_t slot = SlotFor(arcBits);
  if (points_[slot].generation == generation_) {
    lastPoint_ = points_[slot].point;
    // The kept angle may belong to another hour or declination; ZenithAt checks that before using
    // it.
    lastZenith_ = points_[slot].zenith;
    return lastPoint_->point;
  }
  lastPoint_ = walk.WalkedPointAt(arcDeg);
  lastZenith_ = KeptZenith{};
  Keep(slot, arcBits, *lastPoint_, lastZenith_);
  return lastPoint_->point;
}

GeoPoint LayerModels::PointAndNextAt(GeoPoint start, float bearingDeg, const std::array<float, kPointsAhead>& arcsDeg,
                                     LayersAhead layerAt) {
  const GreatCircleWalk& walk = WalkFrom(start, bearingDeg);
  const std::uint32_t arcBits = std::bit_cast<std::uint32_t>(arcsDeg[0]);
  const std::size_t slot = SlotFor(arcBits);
  if (points_[slot].generation == generation_) {
    lastPoint_ = points_[slot].point;
    lastZenith_ = points_[slot].zenith;
    return lastPoint_->point;
  }
  // The first arc and those after it up to the first that is kept already (or repeats one before it).
  std::size_t count = 1;
  // Stopping at a repeat keeps each arc in one slot. For arcs 10, 20, 10 the count ends at 2, and
  // the third finds its point in the table when its turn comes.
  while (count < kPointsAhead) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(arcsDeg[count]);
    bool repeated = false;
    for (std::size_t i = 0; i < count; ++i) repeated = repeated || std::bit_cast<std::uint32_t>(arcsDeg[i]) == bits;
    if (repeated || points_[SlotFor(bits)].generation == generation_) break;
    ++count;
  }
  // Only the first `count` entries get filled, and the loops below read no further.
  std::array<WalkedPoint, kPointsAhead> points;
  switch (count) {
    case 1:
      points[0] = walk.WalkedPointAt(arcsDeg[0]);
      break;
    case 2: {
      const auto got = walk.WalkedPointsAt<2>({arcsDeg[0], arcsDeg[1]});
      std::copy(got.begin(), got.end(), points.begin());
      break;
    }
    case 3: {
      const auto got = walk.WalkedPointsAt<3>({arcsDeg[0], arcsDeg[1], arcsDeg[2]});
      std::copy(got.begin(), got.end(), points.begin());
      break;
    }
    default: {
      const auto got = walk.WalkedPointsAt<4>({arcsDeg[0], arcsDeg[1], arcsDeg[2], arcsDeg[3]});
      std::copy(got.begin(), got.end(), points.begin());
      break;
    }
  }
  std::array<KeptZenith, kPointsAhead> zeniths{};
  ZenithsAhead(points, count, layerAt, zeniths);
  lastPoint_ = points[0];
  lastZenith_ = zeniths[0];
  Keep(slot, arcBits, points[0], zeniths[0]);
  // Keeping one may forget every point: each next one's slot is looked for afterwards.
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(arcsDeg[i]);
    // If 127 points are kept and three are added, the first makes 128 and the second empties the
    // table. The first point is then gone from the table but remains in lastPoint_, so the return
    // value still holds.
    Keep(SlotFor(bits), bits, points[i], zeniths[i]);
  }
  return lastPoint_->point;
}

// Raising the generation frees every slot without touching the table. Number 0 is reserved for
// slots never filled, which is why counting starts at 1 and returns to 1 after a wrap.
void LayerModels::ForgetPoints() {
  pointsUsed_ = 0;
  if (++generation_ != 0) return;
  // After 2^32 generations the numbers come round again: every slot is cleared once.
  for (PointSlot& slot : points_) slot.generation = 0;
  generation_ = 1;
}

const GreatCircleWalk& LayerModels::WalkFrom(GeoPoint start, float bearingDeg) {
  if (!walk_ || !Same(walk_->Start().latitudeDeg, start.latitudeDeg) ||
      !Same(walk_->Start().longitudeDeg, start.longitudeDeg) || !Same(walk_->BearingDeg(), bearingDeg)) {
    // The paths of a map all start at its transmitter: the start latitude's sine and cosine stay those of the last
    // walk while its latitude is the same bit for bit.
    if (!walkStart_ || !Same(walkStart_->point.latitudeDeg, start.latitudeDeg)) walkStart_ = PointTrigOf(start);
    // The longitude plays no part in the kept sine and cosine, so it can be replaced alone.
    walkStart_->point.longitudeDeg = start.longitudeDeg;
    walk_ = GreatCircleWalk::OfTrig(*walkStart_, bearingDeg);
    // Slots are keyed by arc alone, so the same arc on another great circle would otherwise return
    // a point of the old one.
    ForgetPoints();
  }
  return *walk_;
}

SineCosine LayerModels::LatitudeTrig(float latitudeDeg) const {
  if (lastPoint_ && Same(lastPoint_->point.latitudeDeg, latitudeDeg)) return lastPoint_->latitude;
  return SineCosineOfDeg(latitudeDeg);
}

SineCosine LayerModels::DeclinationTrig(float declinationDeg) {
  if (!declinationDeg_ || !Same(*declinationDeg_, declinationDeg)) {
    declinationDeg_ = declinationDeg;
    declination_ = SineCosineOfDeg(declinationDeg);
  }
  return declination_;
}

// The sunspot number needs no "not set" state of its own: it is compared only once the month is
// present, and both are stored together.
const F2DateTerms& LayerModels::DateTerms(float fractionalMonth, float sunspotNumber) {
  if (!fractionalMonth_ || !Same(*fractionalMonth_, fractionalMonth) || !Same(dateSunspotNumber_, sunspotNumber)) {
    fractionalMonth_ = fractionalMonth;
    dateSunspotNumber_ = sunspotNumber;
    dateTerms_ = F2DateTermsOf(fractionalMonth, sunspotNumber);
  }
  return dateTerms_;
}

float LayerModels::ESecantOf(float elevationDeg) {
  if (!eSecantElevationDeg_ || !Same(*eSecantElevationDeg_, elevationDeg)) {
    eSecantElevationDeg_ = elevationDeg;
    eSecant_ = ESecant(elevationDeg);
  }
  return eSecant_;
}

// The height is part of the key because it comes out of the F2 model and can differ from point to
// point at one elevation.
float LayerModels::F2SecantOf(float elevationDeg, float f2HeightKm) {
  if (!f2SecantElevationDeg_ || !Same(*f2SecantElevationDeg_, elevationDeg) || !Same(f2SecantHeightKm_, f2HeightKm)) {
    f2SecantElevationDeg_ = elevationDeg;
    f2SecantHeightKm_ = f2HeightKm;
    f2Secant_ = F2Secant(elevationDeg, f2HeightKm);
  }
  return f2Secant_;
}

ELayerResult LayerModels::ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                 float elevationDeg, float frequencyMhz) {
  return ELayerHere(hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
}

ELayerResult LayerModels::ELayerHere(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                     float elevationDeg, float frequencyMhz) {
  // ELayerAtPoint, in its parts.
  RaiseNegativeHour(hourUtc);
  // The hour was raised first, so the one noted for later zenith angles is the raised one, for
  // example 23 for -1.
  ELayerResult r = EOfZenith(ZenithAt(hourUtc, point, declinationDeg), sunspotNumber);
  CompleteEForMode(ESecantOf(elevationDeg), frequencyMhz, r);
  return r;
}

ELayerResult LayerModels::ELayerAhead(GeoPoint start, float bearingDeg, const std::array<float, kPointsAhead>& arcsDeg,
                                      LayersAhead layerAt, GeoPoint& point, float& hourUtc, float declinationDeg,
                                      float sunspotNumber, float elevationDeg, float frequencyMhz) {
  // This class's own calls, not those of a subclass, which overrides these two as well.
  point = LayerModels::PointAndNextAt(start, bearingDeg, arcsDeg, layerAt);
  return ELayerHere(hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
}

F2Result LayerModels::F2LayerAhead(GeoPoint start, float bearingDeg, const std::array<float, kPointsAhead>& arcsDeg,
                                   LayersAhead layerAt, F2Inputs& inputs) {
  inputs.point = LayerModels::PointAndNextAt(start, bearingDeg, arcsDeg, layerAt);
  return F2LayerHere(inputs);
}

float LayerModels::ESecantAt(float elevationDeg) { return ESecantOf(elevationDeg); }

float LayerModels::GroundLossDb(const GroundMap& map, GeoPoint point, float elevationDeg) {
  return GroundReflectionLoss(map, point.latitudeDeg, point.longitudeDeg, elevationDeg);
}

float LayerModels::HopElevationDeg(float halfArcDeg, float radiusRatio) {
  return HopElevationAngle(halfArcDeg, radiusRatio);
}

float LayerModels::PathBudgetDb(const BudgetInputs& in) {
  // Distance and elevation terms are kept separately, so a new elevation over the same distance
  // renews only its own. Hop counts, height, frequency and power enter afresh on every call.
  if (!budgetDistanceKm_ ||
      std::bit_cast<std::uint32_t>(*budgetDistanceKm_) != std::bit_cast<std::uint32_t>(in.distanceKm)) {
    budgetDistanceKm_ = in.distanceKm;
    budgetDistance_ = PathBudgetDistanceTerms(in.distanceKm);
  }
  if (!budgetElevationDeg_ ||
      std::bit_cast<std::uint32_t>(*budgetElevationDeg_) != std::bit_cast<std::uint32_t>(in.elevationDeg)) {
    budgetElevationDeg_ = in.elevationDeg;
    budgetElevation_ = PathBudgetElevationTerms(in.elevationDeg);
  }
  return PathBudgetOfTerms(in.fHops, in.eHops, in.rHops, in.candidateHops, in.reflectionHeightKm, in.distanceKm,
                           in.elevationDeg, in.frequencyMhz, in.txPowerDb, budgetDistance_, budgetElevation_)
      .budgetDb;
}

F2Result LayerModels::F2Layer(const F2Inputs& inputs) { return F2LayerHere(inputs); }

F2Result LayerModels::F2LayerHere(const F2Inputs& inputs) {
  // F2AtControlPoint, in its parts.
  F2Result r = F2AtPointOfZenith(inputs, DateTerms(inputs.fractionalMonth, inputs.sunspotNumber),
                                 ZenithAt(inputs.hourUtc, inputs.point, inputs.declinationDeg));
  // The secant needs the reflection height, so the layer at the point has to be worked out before
  // the mode's figures are completed.
  CompleteF2ForMode(inputs, F2SecantOf(inputs.elevationDeg, r.f2HeightKm), r);
  return r;
}

}  // namespace hopwise
