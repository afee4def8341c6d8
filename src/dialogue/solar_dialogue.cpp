#include <cmath>

#include "dialogue/dialogues.h"
#include "console/input.h"
#include "hopwise/bounds.h"
#include "text/format.h"

namespace hopwise {

void TakeSolarActivity(Console& console, SolarActivity& solar) {
  const bool held = solar.sunspotNumber > 0.0f;
  if (held) {
    console.EndLine();
    console.Write("CURRENT SOLAR RADIATION: FLUX =" + FreeFormat(solar.fluxSfu) +
                  "SUNSPOT # =" + FreeFormat(solar.sunspotNumber));
    console.EndLine();
    const std::string answer = AskText(console, "DO YOU WISH TO CHANGE THIS? (Y/N) ", kStayPrompt);
    if (answer.empty() || UpperCase(answer) == "N") return;
  }
  console.EndLine();
  console.Write("SOLAR RADIATION OPTIONS:");
  console.EndLine();
  console.Write(std::string(14, ' ') + "1. SUNSPOT NUMBER");
  console.EndLine();
  console.Write(std::string(14, ' ') + "2. 10.7 CM SOLAR FLUX");
  console.EndLine();
  // With nothing held yet an option must be chosen; on a later pass any other answer keeps what is held.
  std::string option;
  for (;;) {
    option = AskText(console, "WHICH OPTION? ", kStayPrompt);
    if (option.empty()) {
      option = "2";
      EchoDefault(console, option);
    }
    if (held || option == "1" || option == "2") break;
    RefuseAnswer(console);
  }
  if (option == "1") {
    console.EndLine();
    for (;;) {
      const float sunspotNumber = AskNumber(console, "SUNSPOT NUMBER ", kQuestionPrompt);
      if (AcceptableSunspotNumber(sunspotNumber)) {
        solar.sunspotNumber = sunspotNumber;
        solar.fluxSfu = FluxFromSunspotNumber(sunspotNumber);
        return;
      }
    }
  }
  if (option == "2") {
    console.EndLine();
    for (;;) {
      float flux = AskNumber(console, "SOLAR FLUX", kQuestionStayPrompt);
      if (flux == 0.0f) {
        flux = api::kDefaultFluxSfu;
        EchoDefault(console, NumberText(flux));
      } else {
        console.EndLine();
      }
      // A flux below that of no sunspots would make a negative sunspot number; one far beyond observed cycles
      // overflows the model. Both are asked again.
      if (AcceptableFlux(flux)) {
        solar.fluxSfu = flux;
        solar.sunspotNumber = SunspotNumberFromFlux(flux);
        return;
      }
    }
  }
}

void ChoosePredictionMethod(Console& console, RunOptions& run) {
  console.Clear();
  console.EndLine();
  console.Write("PATH PREDICTION OPTIONS:");
  console.EndLine();
  console.Write(std::string(14, ' ') + "1. RAY TRACING METHOD");
  console.EndLine();
  console.Write(std::string(14, ' ') + "2. ZONE METHOD");
  console.EndLine();
  console.Write(std::string(14, ' ') + "3. ZONE METHOD, SKEW PATH OPTION");
  console.EndLine();
  int method = -1;
  while (method < 0 || method > 3) method = AskWhole(console, "WHICH OPTION? ", kStayPrompt);
  if (method == 0) {
    // No answer is the first option, shown in place of the 0.
    method = 1;
    console.Locate(console.Row(), console.Column() - 1);
    console.Write(FreeFormat(1));
  }
  constexpr Method kMenuMethods[] = {Method::kRay, Method::kZone, Method::kZoneSkewed};  // options 1, 2 and 3
  run.method = kMenuMethods[method - 1];
  console.EndLine();
}

}  // namespace hopwise
