/*
 * Checks the steps that turn two end angles and a row of scan samples into a mode label, each on
 * hand-made input without a console. The order follows the model: the end angles are combined,
 * ratios become zone types, the scan range is set, samples are merged into zones, and zones are
 * counted out in F and R hops. Expected values are worked by hand and lie mostly on a limit or one
 * step past it, because the comparisons and the rounding at those limits decide the mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/zone_narration.h"
#include "zone/end_angles.h"
#include "zone/zone_scan.h"

namespace hopwise {
namespace {

TEST(CombineEndAngles, CasesWithAndWithoutSkew) {
  struct Case {
    const char* name;
    float t, r;  // end angles in
    bool skewActive;
    float txSkew, rxSkew;
    float a, tOut, rOut;  // path angle and end angles out
    float txExtra, rxExtra;
  };
  // Without skew the larger end angle decides. 14 is above 10, so both ends use it and nothing is
  // charged; at 1.5 or 2 the larger is likewise used for both. With 8 or 10 the path angle is 0
  // and both ends are charged their full angle. With one end skewed and the other lower, the path
  // takes the lower angle and the skewed end is charged the excess: 16 - 2 = 14. If the other end
  // is not lower, the path angle is 0 and neither end is charged.
  const Case cases[] = {
      {"14/8: the larger above 10 is shared", 14.0f, 8.0f, false, 0.0f, 0.0f, 14.0f, 14.0f, 14.0f, 0.0f, 0.0f},
      {"8/6: both ends charged", 8.0f, 6.0f, false, 0.0f, 0.0f, 0.0f, 8.0f, 6.0f, 8.0f, 6.0f},
      {"1.5/1: low ends take the larger", 1.5f, 1.0f, false, 0.0f, 0.0f, 1.5f, 1.5f, 1.5f, 0.0f, 0.0f},
      {"1/1.5: the same from the receiver", 1.0f, 1.5f, false, 0.0f, 0.0f, 1.5f, 1.5f, 1.5f, 0.0f, 0.0f},
      {"12/12: equal ends stay", 12.0f, 12.0f, false, 0.0f, 0.0f, 12.0f, 12.0f, 12.0f, 0.0f, 0.0f},
      {"10/3: exactly 10 is not shared", 10.0f, 3.0f, false, 0.0f, 0.0f, 0.0f, 10.0f, 3.0f, 10.0f, 3.0f},
      {"2/2: exactly 2 is not charged", 2.0f, 2.0f, false, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 0.0f, 0.0f},
      {"skews found but skew inactive", 8.0f, 6.0f, false, 15.0f, 10.0f, 0.0f, 8.0f, 6.0f, 8.0f, 6.0f},
      {"skew active, no skew found", 14.0f, 8.0f, true, 0.0f, 0.0f, 14.0f, 14.0f, 14.0f, 0.0f, 0.0f},
      {"tx skewed, receiver lower", 16.0f, 2.0f, true, 20.0f, 0.0f, 2.0f, 16.0f, 2.0f, 14.0f, 0.0f},
      {"rx skewed, transmitter lower", 2.0f, 14.0f, true, 0.0f, 15.0f, 2.0f, 2.0f, 14.0f, 0.0f, 12.0f},
      {"both skewed", 6.0f, 9.0f, true, 5.0f, 10.0f, 0.0f, 6.0f, 9.0f, 6.0f, 9.0f},
      {"tx skewed, receiver not lower", 2.0f, 2.0f, true, 15.0f, 0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 0.0f},
      {"rx skewed, transmitter higher", 12.0f, 4.0f, true, 0.0f, 10.0f, 0.0f, 12.0f, 4.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two penetration distances differ so that the checks below can tell whether the
    // transmitter kept its own 700 km or was given the receiver's 450 km.
    const AngleCombination out =
        CombineEndAngles(EndAngles{c.t, c.r, 700.0f, 450.0f}, c.skewActive, c.txSkew, c.rxSkew);
    EXPECT_EQ(out.chosenAngleDeg, c.a);
    EXPECT_EQ(out.ends.txEndAngleDeg, c.tOut);
    EXPECT_EQ(out.ends.rxEndAngleDeg, c.rOut);
    EXPECT_EQ(out.txExtraAngleDeg, c.txExtra);
    EXPECT_EQ(out.rxExtraAngleDeg, c.rxExtra);
    // Only a shared angle above 10 degrees gives both ends the shorter penetration distance.
    const bool shared = c.a > 10.0f;
    EXPECT_EQ(out.ends.txPenetrationKm, shared ? 450.0f : 700.0f);
    EXPECT_EQ(out.ends.rxPenetrationKm, 450.0f);
  }
}

TEST(ZoneClasses, RatioBoundsAndFHopSpan) {
  // Both bounds belong to the lower class: 1.05 itself is still marginal and 0.95 itself is
  // already reflected.
  EXPECT_EQ(ZoneTypeForRatio(1.06f), ZoneType::kPenetrated);
  EXPECT_EQ(ZoneTypeForRatio(1.05f), ZoneType::kMarginal);
  EXPECT_EQ(ZoneTypeForRatio(0.951f), ZoneType::kMarginal);
  EXPECT_EQ(ZoneTypeForRatio(0.95f), ZoneType::kReflected);
  EXPECT_EQ(ZoneTypeForRatio(0.0f), ZoneType::kReflected);

  // An F hop spans two R hops, but no more than 3100 km: 2 x 1550 just reaches that cap, and 2 x
  // 1700 is held to it.
  EXPECT_EQ(FHopSpanKm(1400), 2800);
  EXPECT_EQ(FHopSpanKm(1550), 3100);
  EXPECT_EQ(FHopSpanKm(1700), 3100);  // not 3400
}

TEST(ZoneScan, RangeRoundsHalvesToEven) {
  // (1450 + 1000) / 100 = 24.5 -> 24; (1550 + 1000) / 100 = 25.5 -> 26.
  EXPECT_EQ(ZoneScanRange(1450, 1000.0f, 1000.0f, 12428.0f).firstHundredsKm, 24);
  EXPECT_EQ(ZoneScanRange(1550, 1000.0f, 1000.0f, 12428.0f).firstHundredsKm, 26);
  // (12450 - (1450 + 500)) / 100 = 105 exactly; (12400 - 1950) / 100 = 104.5 -> 104.
  EXPECT_EQ(ZoneScanRange(1450, 1000.0f, 500.0f, 12450.0f).lastHundredsKm, 105);
  EXPECT_EQ(ZoneScanRange(1450, 1000.0f, 500.0f, 12400.0f).lastHundredsKm, 104);
  // Two long R hops on an 8000 km path leave nothing to scan.
  const ScanRange none = ZoneScanRange(3144, 1000.0f, 1000.0f, 8000.0f);
  EXPECT_LT(none.lastHundredsKm, none.firstHundredsKm);
}

TEST(ZoneScan, ZonesOpenAtChangesAndEndAtTheRoundedDistance) {
  // Sample positions are in hundreds of kilometres. A zone starts at the first sample of a new
  // type, not midway between samples, and the first zone is drawn back to 0 although sampling
  // begins at 2400 km. The last zone runs to the end of the path: 10000 - 3400 = 6600.
  const std::vector<ScanSample> samples = {
      {24, ZoneType::kPenetrated}, {26, ZoneType::kPenetrated}, {28, ZoneType::kReflected},
      {30, ZoneType::kReflected},  {32, ZoneType::kMarginal},   {34, ZoneType::kPenetrated},
  };
  const std::vector<Zone> zones = BuildZones(samples, 10000.5f);  // 10000.5 rounds to 10000
  // The loop below indexes expected by the size of zones, so a wrong count has to end the test
  // here.
  ASSERT_EQ(zones.size(), 4u);
  const Zone expected[] = {{ZoneType::kPenetrated, 0, 2800},
                           {ZoneType::kReflected, 2800, 400},
                           {ZoneType::kMarginal, 3200, 200},
                           {ZoneType::kPenetrated, 3400, 6600}};
  for (std::size_t i = 0; i < zones.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(zones[i].type, expected[i].type);
    EXPECT_EQ(zones[i].startKm, expected[i].startKm);
    EXPECT_EQ(zones[i].lengthKm, expected[i].lengthKm);
  }
  EXPECT_TRUE(BuildZones({}, 10000.0f).empty());

  // One zone over a whole long path is longer than a 16-bit count of kilometres holds.
  const std::vector<ScanSample> one = {{30, ZoneType::kPenetrated}, {32, ZoneType::kPenetrated}};
  const std::vector<Zone> whole = BuildZones(one, 40073.6f);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].lengthKm, 40074);
  EXPECT_EQ(ListZones(whole, 1700, FHopSpanKm(1700), 1000.0f, 1000.0f).modeLabel, "13F");
}

TEST(ZoneListing, FHopsOfA6000KmZone) {
  struct Case {
    int rHopKm;
    int hops;
  };
  const Case cases[] = {{1400, 3}, {1700, 2}};  // spans 2800 and 3100 km
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rHopKm);
    const std::vector<Zone> zones = {{ZoneType::kPenetrated, 0, 6000}};
    const ZoneListing listing = ListZones(zones, c.rHopKm, FHopSpanKm(c.rHopKm), 500.0f, 500.0f);
    EXPECT_EQ(listing.fHops, c.hops);
    EXPECT_EQ(listing.rHops, 0);
    EXPECT_EQ(listing.groundLossDb, static_cast<float>(c.hops));
    EXPECT_EQ(listing.modeLabel, std::to_string(c.hops) + "F");
    EXPECT_FALSE(listing.failed);
    ASSERT_EQ(listing.zones.size(), 1u);
    EXPECT_EQ(ZoneListingLine(listing.zones[0]),
              "ZONETYPE = 1    ZONEDIST = 6000 KM    " + std::to_string(c.hops) + " F HOPS");
  }
}

TEST(ZoneListing, LabelWithoutLeadingBlankAndMarginalZones) {
  // 8000 \ 2800 + 1 = 3 F, 1500 \ 1400 + 1 = 2 R, 900 \ 2800 + 1 = 1 F; the short marginal zone adds nothing.
  const std::vector<Zone> zones = {{ZoneType::kPenetrated, 0, 8000},
                                   {ZoneType::kMarginal, 8000, 1400},
                                   {ZoneType::kReflected, 9400, 1500},
                                   {ZoneType::kPenetrated, 10900, 900}};
  const ZoneListing listing = ListZones(zones, 1400, 2800, 600.0f, 600.0f);
  // The label keeps the order of the zones along the path, so the two F groups are not merged into
  // 4F, although the fHops total below does add them up.
  EXPECT_EQ(listing.modeLabel, "3F2R1F");
  EXPECT_EQ(listing.fHops, 4);
  EXPECT_EQ(listing.rHops, 2);
  // The loss equals the four F hops; the two R hops add nothing to it.
  EXPECT_EQ(listing.groundLossDb, 4.0f);
  EXPECT_FALSE(listing.failed);
  const std::vector<std::string> lines = {
      "ZONETYPE = 1    ZONEDIST = 8000 KM    3 F HOPS",
      "ZONETYPE = 2    ZONEDIST = 1400 KM",
      "ZONETYPE = 3    ZONEDIST = 1500 KM    2 R HOPS",
      "ZONETYPE = 1    ZONEDIST = 900 KM    1 F HOPS",
  };
  std::vector<std::string> listed;
  for (const ListedZone& zone : listing.zones) listed.push_back(ZoneListingLine(zone));
  EXPECT_EQ(listed, lines);
}

TEST(ZoneListing, MarginalZoneLongerThanAnRHopFails) {
  // H = 1400; the end zones are measured from the penetration point at their end (600 km at the transmitter,
  // 300 km at the receiver).
  struct Case {
    const char* name;
    std::vector<Zone> zones;
    bool failed;
    // The zone that fails is itself listed, and those after it are not.
    std::size_t linesListed;
  };
  // An end zone has its own penetration distance taken off before it is compared with H; a middle
  // zone is compared whole, so 1401 is enough to fail. A zone that is alone on the path counts as
  // both first and last: 1701 - 600 = 1101 is within H at the transmitter, but 1701 - 300 = 1401
  // is above it at the receiver.
  const Case cases[] = {
      {"first, 2000 - 600 not above 1400",
       {{ZoneType::kMarginal, 0, 2000}, {ZoneType::kPenetrated, 2000, 9000}},
       false,
       2},
      {"first, 2001 - 600 above 1400", {{ZoneType::kMarginal, 0, 2001}, {ZoneType::kPenetrated, 2001, 9000}}, true, 1},
      {"last, 1700 - 300 not above 1400",
       {{ZoneType::kPenetrated, 0, 9000}, {ZoneType::kMarginal, 9000, 1700}},
       false,
       2},
      {"last, 1701 - 300 above 1400", {{ZoneType::kPenetrated, 0, 9000}, {ZoneType::kMarginal, 9000, 1701}}, true, 2},
      {"middle 1401 stops the listing",
       {{ZoneType::kPenetrated, 0, 5000}, {ZoneType::kMarginal, 5000, 1401}, {ZoneType::kReflected, 6401, 3000}},
       true,
       2},
      {"only zone, 1700 - 300 above 1400 at the receiver", {{ZoneType::kMarginal, 0, 1701}}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The distances at the two ends differ, so swapping them would change the outcome of the 1700
    // and 2001 km cases.
    const ZoneListing listing = ListZones(c.zones, 1400, 2800, 600.0f, 300.0f);
    EXPECT_EQ(listing.failed, c.failed);
    EXPECT_EQ(listing.zones.size(), c.linesListed);
  }
}

}  // namespace
}  // namespace hopwise
