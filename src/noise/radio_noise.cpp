#include "noise/radio_noise.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/atmospheric_noise_data.h"

namespace hopwise {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegToRadians = kPi / 180.0f;

struct ManMadeLine {
  float c;
  float d;
  float upperDecileDb;
  float lowerDecileDb;
};

// Indexed by NoiseEnvironment: city, residential, rural, quiet rural.
constexpr std::array<ManMadeLine, 4> kManMade = {{
    {76.8f, 27.7f, 11.0f, 6.7f},
    {72.5f, 27.7f, 10.6f, 5.3f},
    {67.2f, 27.7f, 9.2f, 4.6f},
    {53.6f, 28.6f, 9.2f, 4.6f},
}};

constexpr float kGalacticC = 52.0f;
constexpr float kGalacticD = 23.0f;
constexpr float kGalacticDecileDb = 2.0f;

// The frequency term's variable at 1 MHz, where the maps are given: u = (8 * 2^0 - 11) / 4.
constexpr float kMapFrequencyVariable = -0.75f;
// The decile polynomials are fitted up to 20 MHz and held at their value above it.
constexpr float kHighestDecileFrequencyMhz = 20.0f;

// A deviation of a normal distribution's decile from its median, in standard deviations.
constexpr float kDecileInSigmas = 1.282f;
// dB per neper of power: 10 / ln 10.
constexpr float kDbPerNeper = 4.342945f;

// Boltzmann's constant times 288 K as dBW per hertz.
constexpr float kThermalNoiseDbwPerHz = -204.0f;

float CoveredFrequency(float frequencyMhz, float highestMhz = kHighestNoiseFrequencyMhz) {
  if (!(frequencyMhz > kLowestNoiseFrequencyMhz)) return kLowestNoiseFrequencyMhz;
  return std::min(frequencyMhz, highestMhz);
}

// A polynomial with its coefficients from the highest power down.
template <std::size_t N>
float Polynomial(const float (&coefficients)[N], float x) {
  float sum = 0.0f;
  for (const float c : coefficients) sum = sum * x + c;
  return sum;
}

// Seasons begin in December: December to February is season 0.
int SeasonOf(int month) { return (month % 12) / 3; }

int BlockOf(float localHour) {
  float hour = std::fmod(localHour, 24.0f);
  if (hour < 0.0f) hour += 24.0f;
  if (!std::isfinite(hour)) hour = 0.0f;
  return std::clamp(static_cast<int>(hour / 4.0f), 0, 5);
}

int MonthInYear(int month) { return ((month - 1) % 12 + 12) % 12 + 1; }

}  // namespace

NoiseFigure ManMadeNoise(NoiseEnvironment environment, float frequencyMhz) {
  const ManMadeLine& line = kManMade[static_cast<std::size_t>(environment)];
  return {line.c - line.d * std::log10(CoveredFrequency(frequencyMhz, kHighestLineFrequencyMhz)), line.upperDecileDb,
          line.lowerDecileDb};
}

NoiseFigure GalacticNoise(float frequencyMhz) {
  return {kGalacticC - kGalacticD * std::log10(CoveredFrequency(frequencyMhz, kHighestLineFrequencyMhz)),
          kGalacticDecileDb, kGalacticDecileDb};
}

float AtmosphericNoiseAt1Mhz(int month, float localHour, float latitudeDeg, float longitudeDeg) {
  const AtmosphericNoiseSeason& season = AtmosphericNoiseSeasonData(SeasonOf(MonthInYear(month)));
  const int block = BlockOf(localHour);
  // The maps run over east longitude 0..360 degrees and latitude from the south pole.
  float eastDeg = std::fmod(-longitudeDeg, 360.0f);
  if (eastDeg < 0.0f) eastDeg += 360.0f;
  const float xRad = eastDeg * kDegToRadians;
  const float yRad = (std::clamp(latitudeDeg, -90.0f, 90.0f) + 90.0f) * kDegToRadians;
  std::array<float, 29> latitudeTerms{};
  for (std::size_t j = 0; j < latitudeTerms.size(); ++j) latitudeTerms[j] = std::sin(static_cast<float>(j + 1) * yRad);
  float sum = season.mapLinearDb[block][0] + season.mapLinearDb[block][1] * yRad;
  for (std::size_t k = 0; k < 16; ++k) {
    const float longitudeTerm = k < 15 ? std::sin(static_cast<float>(k + 1) * xRad * 0.5f) : 1.0f;
    float inLatitude = 0.0f;
    for (std::size_t j = 0; j < latitudeTerms.size(); ++j) {
      inLatitude += season.mapCoefficients[block][k][j] * latitudeTerms[j];
    }
    sum += longitudeTerm * inLatitude;
  }
  return sum;
}

NoiseFigure AtmosphericNoise(int month, float localHour, float latitudeDeg, float longitudeDeg, float frequencyMhz) {
  const float fam1 = AtmosphericNoiseAt1Mhz(month, localHour, latitudeDeg, longitudeDeg);
  const AtmosphericNoiseSeason& season = AtmosphericNoiseSeasonData(SeasonOf(MonthInYear(month)));
  const int set = BlockOf(localHour) + (latitudeDeg >= 0.0f ? 0 : 6);
  const float(&terms)[14] = season.frequencyCoefficients[set];
  float factor[7];
  float added[7];
  std::copy(terms, terms + 7, factor);
  std::copy(terms + 7, terms + 14, added);
  const float frequency = CoveredFrequency(frequencyMhz);
  const float logFrequency = std::log10(frequency);
  const float u = (8.0f * std::pow(2.0f, logFrequency) - 11.0f) / 4.0f;
  // The 1 MHz value enters through a weight that makes the curve pass (to first order) through it at 1 MHz.
  const float weight =
      fam1 * (2.0f - Polynomial(factor, kMapFrequencyVariable)) - Polynomial(added, kMapFrequencyVariable);
  NoiseFigure noise;
  noise.medianDb = weight * Polynomial(factor, u) + Polynomial(added, u);
  const float decileLog = std::log10(std::min(frequency, kHighestDecileFrequencyMhz));
  noise.upperDecileDb = std::max(0.0f, Polynomial(season.variabilityCoefficients[0][set], decileLog));
  noise.lowerDecileDb = std::max(0.0f, Polynomial(season.variabilityCoefficients[1][set], decileLog));
  return noise;
}

NoiseFigure CombinedNoise(std::span<const NoiseFigure> components) {
  if (components.empty()) return {};
  // Each component is a log-normal power whose sigma (in dB) follows from a decile; the sum is taken as log-normal
  // too, with the mean and variance of the true sum. Exponents are taken relative to the strongest median so
  // that large figures do not overflow a float.
  float reference = components.front().medianDb;
  for (const NoiseFigure& c : components) reference = std::max(reference, c.medianDb);
  const auto combine = [&](bool upper, float& medianDb, float& decileDb) {
    float mean = 0.0f;
    float variance = 0.0f;
    for (const NoiseFigure& c : components) {
      const float sigma = (upper ? c.upperDecileDb : c.lowerDecileDb) / kDecileInSigmas / kDbPerNeper;
      const float level = (c.medianDb - reference) / kDbPerNeper;
      mean += std::exp(level + sigma * sigma / 2.0f);
      variance += std::exp(2.0f * level + sigma * sigma) * (std::exp(sigma * sigma) - 1.0f);
    }
    const float spread = std::log(1.0f + variance / (mean * mean));
    medianDb = reference + kDbPerNeper * (std::log(mean) - spread / 2.0f);
    decileDb = kDecileInSigmas * kDbPerNeper * std::sqrt(spread);
  };
  NoiseFigure total;
  float lowerMedianDb = 0.0f;
  // The median is the one the upper deviations give.
  combine(true, total.medianDb, total.upperDecileDb);
  combine(false, lowerMedianDb, total.lowerDecileDb);
  // A sum of powers exceeds each of its parts, so its median and deciles lie at or above those of every component.
  // Matching moments can miss that when a weak component varies far more than a strong one (atmospheric noise of
  // 36.7 dB with an upper decile 15.9 dB above beside rural man-made noise of 51.8 dB puts the matched median at
  // 46.5 dB); the bounds then hold instead.
  float highestMedian = total.medianDb;
  float highestUpper = total.medianDb + total.upperDecileDb;
  float highestLower = total.medianDb - total.lowerDecileDb;
  for (const NoiseFigure& c : components) {
    highestMedian = std::max(highestMedian, c.medianDb);
    highestUpper = std::max(highestUpper, c.medianDb + c.upperDecileDb);
    highestLower = std::max(highestLower, c.medianDb - c.lowerDecileDb);
  }
  total.medianDb = highestMedian;
  total.upperDecileDb = std::max(0.0f, highestUpper - highestMedian);
  total.lowerDecileDb = std::max(0.0f, highestMedian - std::min(highestLower, highestMedian));
  return total;
}

ReceiverNoise NoiseAtReceiver(const NoiseQuery& query) {
  const float frequency = CoveredFrequency(query.frequencyMhz, kHighestLineFrequencyMhz);
  const float localHour = query.utcHour - query.longitudeDeg / 15.0f;
  ReceiverNoise noise;
  noise.atmospheric = AtmosphericNoise(query.month, localHour, query.latitudeDeg, query.longitudeDeg, frequency);
  noise.manMade = ManMadeNoise(query.environment, frequency);
  noise.galactic = GalacticNoise(frequency);
  const std::array<NoiseFigure, 3> parts = {noise.atmospheric, noise.manMade, noise.galactic};
  noise.total = CombinedNoise(parts);
  return noise;
}

float NoisePowerDbw(float faDb, float bandwidthHz) {
  return faDb + kThermalNoiseDbwPerHz + 10.0f * std::log10(bandwidthHz);
}

}  // namespace hopwise
