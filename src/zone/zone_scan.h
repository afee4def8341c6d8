#pragma once

// The zones of a long path: the middle of the path is scanned every 200 km for the state of the E layer at the
// path angle, and each run of one state is a zone that the ray crosses by F hops, by R hops, or marginally.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geo/coordinates.h"

namespace hopwise {

// The state of the E layer in a zone, numbered as the zone listing prints it.
enum class ZoneType : std::int16_t {
  kPenetrated = 1,  // the ray gets through the E layer: F hops down to the ground
  kMarginal = 2,    // near the E MUF: harmless when short, fatal when longer than an R hop
  kReflected = 3,   // the top of the E layer turns the ray back up: R hops
};

// One zone: whole kilometres from the transmitter. A zone can be longer than 32767 km on a long path.
struct Zone {
  ZoneType type = ZoneType::kPenetrated;
  std::int32_t startKm = 0;
  std::int32_t lengthKm = 0;
};

// The class of one scan position: its E ratio f / E MUF at the path angle.
struct ScanSample {
  std::int32_t positionHundredsKm = 0;  // distance from the transmitter in hundreds of kilometres
  ZoneType type = ZoneType::kPenetrated;
};

// Zone type of an E ratio: above 1.05 penetrated, above 0.95 marginal, otherwise reflected (a ratio that is no
// number counts as reflected).
[[nodiscard]] ZoneType ZoneTypeForRatio(float ratio);

// Longest F hop counted in a zone, whole km: two R hops, at most 3100 km.
[[nodiscard]] std::int32_t FHopSpanKm(std::int32_t rHopKm);

// First and last scan positions (hundreds of km from the transmitter, halves to even): one R hop beyond the
// transmitter's penetration point up to one R hop before the receiver's, never past 401 (once around the Earth).
// The last is below the first when the path has no middle to scan.
struct ScanRange {
  std::int32_t firstHundredsKm = 0;
  std::int32_t lastHundredsKm = -1;
};
[[nodiscard]] ScanRange ZoneScanRange(std::int32_t rHopKm, float txPenetrationKm, float rxPenetrationKm,
                                      float distanceKm);

// Zones from the samples in scan order: a new zone opens at every change of type, the first at the
// transmitter (0 km); each zone ends where the next opens and the last at the path distance rounded to the
// nearest km (halves to even). No samples give no zones.
[[nodiscard]] std::vector<Zone> BuildZones(std::span<const ScanSample> samples, float distanceKm);

// What the scan reads.
struct ZoneScanInputs {
  float hourUtc = 0.0f;       // UT hour of the step (a negative hour is taken as the hour + 24)
  GeoPoint transmitter;       // latitude north, longitude west positive
  float txBearingDeg = 0.0f;  // towards the receiver
  float distanceKm = 0.0f;
  float declinationDeg = 0.0f;
  float sunspotNumber = 0.0f;
  float elevationDeg = 0.0f;  // the path angle
  float frequencyMhz = 0.0f;
  std::int32_t rHopKm = 0;  // R-hop length at the path angle
  float txPenetrationKm = 0.0f;
  float rxPenetrationKm = 0.0f;
};

// The zones of the path: every second position of ZoneScanRange (200 km apart), placed 0.9 degrees of arc per
// 100 km along the transmitter's bearing, classed by the E ratio there at the path angle. The table is as large
// as the path needs.
[[nodiscard]] std::vector<Zone> ScanZones(const ZoneScanInputs& in);

// A zone as the listing counted it: its F hops when penetrated, R hops when reflected, 0 when marginal.
struct ListedZone {
  Zone zone;
  int hops = 0;
};

// The zone listing: the zones listed and what it counted.
struct ZoneListing {
  std::vector<ListedZone> zones;  // in path order, up to the one that failed the mode
  std::string modeLabel;          // run-length groups without a leading blank, such as 3F2R1F
  int fHops = 0;
  int rHops = 0;
  float groundLossDb = 0.0f;  // 1 dB per F hop
  bool failed = false;        // a marginal zone longer than an R hop; the listing stops after it
};

// Lists the zones: a penetrated zone counts length \ fHopSpanKm + 1 F hops, a reflected zone length \ rHopKm + 1
// R hops (whole divisions); a marginal zone counts nothing and fails the mode when it is longer than one R hop
// (the first and the last zone measured from the penetration point at their end). Spans below 1 km count as 1.
[[nodiscard]] ZoneListing ListZones(std::span<const Zone> zones, std::int32_t rHopKm, std::int32_t fHopSpanKm,
                                    float txPenetrationKm, float rxPenetrationKm);

}  // namespace hopwise
