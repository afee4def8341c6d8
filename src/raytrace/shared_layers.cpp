/*
 * Answers the hop tracer's questions about points, layers, ground loss, elevations and budgets
 * from kept figures when the same inputs come back bit for bit, and works them out otherwise.
 * Places belong to one walk, a start and a bearing, and are found by arc; PlaceAt also notes the
 * last place, through which calls that bring only a point find their kept figures. E and F2
 * results carry a generation number that stands for the date's inputs, so a new date makes them
 * stale without a visit to each place. Elevations and budgets sit in tables of their own and
 * outlive a change of walk. Lookups write to the object, so two threads must not use one at the
 * same time.
 */
#include "raytrace/shared_layers.h"

#include <array>
#include <bit>
#include <utility>

namespace hopwise {
namespace {

// Keys compare bit patterns rather than floats: 0 and -0 stay apart, and a NaN finds its own entry
// again, which == would never allow.
std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// The first slot to look in for an arc: the top bits of a multiplicative hash of its bit pattern.
std::size_t ArcSlot(std::uint32_t arcBits, std::size_t slotCount) {
  // The mask replaces a remainder only while slotCount is a power of two; 512 slots keep nine
  // bits, 0 to 511.
  return static_cast<std::size_t>((std::uint64_t{arcBits} * 0x9e3779b97f4a7c15ull) >> 32) & (slotCount - 1);
}

// Odd 64-bit constants, one per word of a key (cycled), for the hash of KeptFigures.
constexpr std::array<std::uint64_t, 4> kHashFactors{0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                                                    0xd6e8feb86659fd93ull};

// A chart's walk places a few hundred points; far more (a caller walking arcs without end) starts afresh.
constexpr std::size_t kMostPlaces = 4096;
// Must be a power of two for the mask in ArcSlot; doubling in Index keeps it one.
constexpr std::size_t kFirstSlots = 512;

}  // namespace

// Ends the life of every Place, so a reference obtained earlier must not be used after this call.
// The walk itself stays.
void SharedLayers::ForgetPlaces() {
  places_.clear();
  // A chart's few hundred places, so that adding one never moves the others.
  places_.reserve(kFirstSlots / 2);
  slots_.assign(kFirstSlots, Slot{});
  lastPlace_ = kNoPlace;
}

// Expects the place to be in places_ already, since a rebuild indexes all of them, the new one
// included. The 257th place makes 514 > 512 and moves the index to 1024 slots.
void SharedLayers::Index(std::size_t place) {
  if (2 * places_.size() > slots_.size()) {
    // Kept at most half full: every place is indexed again in a table twice the size.
    slots_.assign(2 * slots_.size(), Slot{});
    for (std::size_t i = 0; i < places_.size(); ++i) Insert(i);
    return;
  }
  Insert(place);
}

void SharedLayers::Insert(std::size_t place) {
  const std::uint32_t arcBits = places_[place].arcBits;
  // Collisions step to the next slot and wrap at the end; the search stops because at least half
  // of the slots are empty.
  std::size_t slot = ArcSlot(arcBits, slots_.size());
  while (slots_[slot].place != 0) slot = (slot + 1) & (slots_.size() - 1);
  // Stored as index + 1, because 0 marks an empty slot.
  slots_[slot] = Slot{arcBits, static_cast<std::uint32_t>(place + 1)};
}

GeoPoint SharedLayers::PointAt(GeoPoint start, float bearingDeg, float arcDeg) {
  return PlaceAt(start, bearingDeg, arcDeg).walked.point;
}

// Finds the place of an arc on the current walk or adds it. The reference holds only until the
// next place is added, which may move or forget the others.
SharedLayers::Place& SharedLayers::PlaceAt(GeoPoint start, float bearingDeg, float arcDeg) {
  // The walk is tested before the slots are read: starting one is what gives slots_ its size, and
  // an arc means nothing on another walk.
  if (walk_ && walkLatitudeBits_ == Bits(start.latitudeDeg) && walkLongitudeBits_ == Bits(start.longitudeDeg) &&
      walkBearingBits_ == Bits(bearingDeg)) {
    const std::uint32_t arcBits = Bits(arcDeg);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = ArcSlot(arcBits, slots_.size()); slots_[slot].place != 0; slot = (slot + 1) & mask) {
      if (slots_[slot].arcBits == arcBits) {
        lastPlace_ = slots_[slot].place - 1;
        return places_[lastPlace_];
      }
    }
  }
  return PlaceNew(start, bearingDeg, arcDeg);
}

SharedLayers::Place& SharedLayers::PlaceNew(GeoPoint start, float bearingDeg, float arcDeg) {
  // PlaceAt comes here for a new walk and for a new arc on the same one; only the former drops the
  // places, whose key is the arc alone.
  if (!walk_ || walkLatitudeBits_ != Bits(start.latitudeDeg) || walkLongitudeBits_ != Bits(start.longitudeDeg) ||
      walkBearingBits_ != Bits(bearingDeg)) {
    walk_.emplace(start, bearingDeg);
    walkLatitudeBits_ = Bits(start.latitudeDeg);
    walkLongitudeBits_ = Bits(start.longitudeDeg);
    walkBearingBits_ = Bits(bearingDeg);
    ForgetPlaces();
  }
  const std::uint32_t arcBits = Bits(arcDeg);
  // Checked before the new place is added, so that it is not forgotten along with the old ones.
  if (places_.size() >= kMostPlaces) ForgetPlaces();
  Place& added = places_.emplace_back();
  added.arcBits = arcBits;
  added.walked = walk_->WalkedPointAt(arcDeg);
  lastPlace_ = places_.size() - 1;
  Index(lastPlace_);
  return places_[lastPlace_];
}

ELayerResult SharedLayers::ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                  float elevationDeg, float frequencyMhz) {
  // Without a matching last place there is nowhere to keep a result, so the base model answers
  // directly.
  Place* place = LastPlaceAt(point);
  if (place == nullptr) {
    return LayerModels::ELayer(hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
  }
  return EAtPlace(*place, hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
}

ELayerResult SharedLayers::ELayerAhead(GeoPoint start, float bearingDeg, const std::array<float, kPointsAhead>& arcsDeg,
                                       LayersAhead /*layerAt*/, GeoPoint& point, float& hourUtc, float declinationDeg,
                                       float sunspotNumber, float elevationDeg, float frequencyMhz) {
  // Only the first arc is worked out; the further arcs and layerAt are left unused, as a later
  // call finds its place by itself.
  Place& place = PlaceAt(start, bearingDeg, arcsDeg[0]);
  point = place.walked.point;
  return EAtPlace(place, hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
}

F2Result SharedLayers::F2LayerAhead(GeoPoint start, float bearingDeg, const std::array<float, kPointsAhead>& arcsDeg,
                                    LayersAhead /*layerAt*/, F2Inputs& inputs) {
  Place& place = PlaceAt(start, bearingDeg, arcsDeg[0]);
  // Set before F2AtPlace, which works out the place's terms from inputs.point.
  inputs.point = place.walked.point;
  return F2AtPlace(place, inputs);
}

// Keeps the part of the E layer that depends on place, date and hour, and completes it for
// elevation and frequency at each call.
ELayerResult SharedLayers::EAtPlace(Place& place, float& hourUtc, GeoPoint point, float declinationDeg,
                                    float sunspotNumber, float elevationDeg, float frequencyMhz) {
  const EContext context{Bits(declinationDeg), Bits(sunspotNumber)};
  if (eGeneration_ == 0 || context.declinationBits != eContext_.declinationBits ||
      context.sunspotBits != eContext_.sunspotBits) {
    eContext_ = context;
    // Raising the number makes the E result of every place stale at once; each is worked out again
    // when next asked for.
    eGeneration_ = eGeneration_ + 1;
    if (eGeneration_ == 0) {
      // After 2^32 generations the numbers come round again: the places are forgotten once.
      ForgetPlaces();
      eGeneration_ = 1;
      // ForgetPlaces has just destroyed the place, so the answer comes from the base model without
      // touching the reference.
      return LayerModels::ELayer(hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
    }
  }
  const std::uint32_t hourBits = Bits(hourUtc);
  if (place.eGeneration != eGeneration_ || place.eHourBits != hourBits) {
    place.eGeneration = eGeneration_;
    // The key is the hour as it came in, the raised hour is kept beside it: -2 is looked up as -2,
    // and a hit still hands 22 back to the caller.
    place.eHourBits = hourBits;
    place.eRaisedHourUtc = hourUtc;
    place.e = EAtPointOfTrig(place.eRaisedHourUtc, point, place.walked.latitude, DeclinationTrig(declinationDeg),
                             sunspotNumber);
  }
  hourUtc = place.eRaisedHourUtc;
  // A copy is completed, so the kept result stays free of this candidate's elevation and
  // frequency.
  ELayerResult layer = place.e;
  CompleteEForMode(ESecantAt(elevationDeg), frequencyMhz, layer);
  return layer;
}

F2Result SharedLayers::F2Layer(const F2Inputs& in) {
  Place* place = LastPlaceAt(in.point);
  if (place == nullptr) return LayerModels::F2Layer(in);
  return F2AtPlace(*place, in);
}

// Keeps F2 figures in three stages: terms per date, the layer per hour, and the MUF per elevation,
// minimum hops and distance. A change redoes its own stage and those that depend on it.
F2Result SharedLayers::F2AtPlace(Place& place, const F2Inputs& in) {
  // An input newly read by a kept stage must join this context or that stage's comparison, or a
  // stale figure would be returned.
  const F2Context context{Bits(in.fractionalMonth), Bits(in.sunspotNumber), Bits(in.f2HeightBaseKm),
                          Bits(in.declinationDeg)};
  if (f2Generation_ == 0 || context.monthBits != f2Context_.monthBits ||
      context.sunspotBits != f2Context_.sunspotBits || context.heightBaseBits != f2Context_.heightBaseBits ||
      context.declinationBits != f2Context_.declinationBits) {
    f2Context_ = context;
    f2Generation_ = f2Generation_ + 1;
    if (f2Generation_ == 0) {
      // After 2^32 generations the numbers come round again: the places are forgotten once.
      ForgetPlaces();
      f2Generation_ = 1;
      return LayerModels::F2Layer(in);
    }
  }
  // The date's terms are asked for only where something is worked out (the generation stands for the date).
  if (place.f2TermsGeneration != f2Generation_) {
    // The terms have their own generation because they outlast the hour: a new hour at the same
    // place reuses them.
    place.f2TermsGeneration = f2Generation_;
    place.f2Terms = F2PointTermsOf(in.point, DateTerms(in.fractionalMonth, in.sunspotNumber));
  }
  const std::uint32_t hourBits = Bits(in.hourUtc);
  if (place.f2Generation != f2Generation_ || place.f2HourBits != hourBits) {
    place.f2Generation = f2Generation_;
    place.f2HourBits = hourBits;
    place.f2 = F2AtPointOfTerms(in, DateTerms(in.fractionalMonth, in.sunspotNumber), place.f2Terms,
                                place.walked.latitude, DeclinationTrig(in.declinationDeg));
    // The kept MUF was derived from the previous hour's layer, so it must go even when elevation,
    // hops and distance are unchanged.
    place.f2ModeKept = false;
  }
  if (!place.f2ModeKept || place.f2ModeElevationBits != Bits(in.elevationDeg) ||
      place.f2ModeMinHopsBits != Bits(in.minFHops) || place.f2ModeDistanceBits != Bits(in.pathDistanceKm)) {
    place.f2ModeKept = true;
    place.f2ModeElevationBits = Bits(in.elevationDeg);
    place.f2ModeMinHopsBits = Bits(in.minFHops);
    place.f2ModeDistanceBits = Bits(in.pathDistanceKm);
    place.f2Mode = place.f2;
    F2MufForMode(in, F2SecantOf(in.elevationDeg, place.f2.f2HeightKm), place.f2Mode);
  }
  // The days are worked out on a copy at every call, so the inputs they use need not be part of a
  // key.
  F2Result layer = place.f2Mode;
  F2DaysForMode(in, layer);
  return layer;
}

template <std::size_t N>
std::size_t SharedLayers::KeptFigures<N>::FirstSlot(const Key& key, std::size_t slotCount) {
  // The words multiplied side by side rather than in a chain: a lookup is a few cycles.
  const std::uint64_t hash = [&key]<std::size_t... I>(std::index_sequence<I...>) {
    // With nine words, words 0, 4 and 8 share a factor, so swapping their values gives the same
    // hash; SameKey tells such keys apart.
    return ((std::uint64_t{key[I]} * kHashFactors[I % kHashFactors.size()]) + ...);
  }
  (std::make_index_sequence<N>{});
  // The shift leaves 24 bits, and the mask needs a power-of-two table.
  return static_cast<std::size_t>(hash >> 40) & (slotCount - 1);
}

template <std::size_t N>
bool SharedLayers::KeptFigures<N>::SameKey(const Key& a, const Key& b) {
  // Word by word in line: the library's comparison of arrays calls memcmp for these few bytes.
  return [&a, &b ]<std::size_t... I>(std::index_sequence<I...>) { return ((a[I] == b[I]) && ...); }
  (std::make_index_sequence<N>{});
}

// The pointer holds only until the next Keep, which may clear or rebuild the table; callers copy
// the figure at once.
template <std::size_t N>
const float* SharedLayers::KeptFigures<N>::Find(const Key& key) const {
  // An empty table has no slot to probe, and its size minus 1 would wrap to a huge mask.
  if (entries_.empty()) return nullptr;
  const std::size_t mask = entries_.size() - 1;
  for (std::size_t slot = FirstSlot(key, entries_.size()); entries_[slot].used; slot = (slot + 1) & mask) {
    if (SameKey(entries_[slot].key, key)) return &entries_[slot].figure;
  }
  return nullptr;
}

// Expects a key that Find has just missed; Insert does not look for duplicates, and a second copy
// would only take up room.
template <std::size_t N>
void SharedLayers::KeptFigures<N>::Keep(const Key& key, float figure) {
  // A full table is dropped whole rather than entry by entry, since a gap in a probe chain would
  // hide the entries behind it.
  if (used_ >= kMostFigures) {
    entries_.clear();
    used_ = 0;
  }
  if (entries_.empty()) entries_.resize(kFirstEntries);
  // Counts the figure about to come: in a table of 8 the fourth still fits (8 > 8 is false), the
  // fifth (10 > 8) doubles it to 16.
  if (2 * (used_ + 1) > entries_.size()) {
    // Kept at most half full: every figure goes again into a table twice the size.
    std::vector<Entry> old(2 * entries_.size());
    // After the swap entries_ is the larger, empty table and old holds the figures. Insert leaves
    // used_ alone, so moving them does not count them twice.
    old.swap(entries_);
    for (const Entry& entry : old) {
      if (entry.used) Insert(entry.key, entry.figure);
    }
  }
  Insert(key, figure);
  ++used_;
}

template <std::size_t N>
void SharedLayers::KeptFigures<N>::Insert(const Key& key, float figure) {
  const std::size_t mask = entries_.size() - 1;
  std::size_t slot = FirstSlot(key, entries_.size());
  while (entries_[slot].used) slot = (slot + 1) & mask;
  entries_[slot] = Entry{key, figure, true};
}

float SharedLayers::GroundLossDb(const GroundMap& map, GeoPoint point, float elevationDeg) {
  Place* place = LastPlaceAt(point);
  if (place == nullptr) return LayerModels::GroundLossDb(map, point, elevationDeg);
  // The cell depends on the point alone and needs no generation; map and elevation are applied
  // afresh at each call.
  if (!place->groundCell) place->groundCell = GroundCellOf(point.latitudeDeg, point.longitudeDeg);
  return GroundReflectionLossInCell(map, *place->groundCell, elevationDeg);
}

// The path is fixed during a run, so later time steps ask for the same hop arcs again and find
// them here.
float SharedLayers::HopElevationDeg(float halfArcDeg, float radiusRatio) {
  const KeptFigures<2>::Key key{Bits(halfArcDeg), Bits(radiusRatio)};
  if (const float* kept = elevations_.Find(key)) return *kept;
  const float elevationDeg = LayerModels::HopElevationDeg(halfArcDeg, radiusRatio);
  elevations_.Keep(key, elevationDeg);
  return elevationDeg;
}

float SharedLayers::PathBudgetDb(const BudgetInputs& in) {
  // Every field the budget depends on needs a word here, or two different candidates would share
  // one figure; the word count must match the 9 of the table.
  const KeptFigures<9>::Key key{static_cast<std::uint32_t>(in.fHops),
                                static_cast<std::uint32_t>(in.eHops),
                                static_cast<std::uint32_t>(in.rHops),
                                static_cast<std::uint32_t>(in.candidateHops),
                                Bits(in.reflectionHeightKm),
                                Bits(in.distanceKm),
                                Bits(in.elevationDeg),
                                Bits(in.frequencyMhz),
                                Bits(in.txPowerDb)};
  if (const float* kept = budgets_.Find(key)) return *kept;
  const float budgetDb = LayerModels::PathBudgetDb(in);
  budgets_.Keep(key, budgetDb);
  return budgetDb;
}

}  // namespace hopwise
