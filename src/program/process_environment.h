#pragma once
// The surroundings of a one-shot command run by this process: today's date (HOPWISE_DATE or the system's), the
// transmitter of HOPWISE.QTH in the working folder, the station file of the user's configuration and the
// HOPWISE_THREADS setting. Shared by the hopwise program and the web server.
#include "answers/requests.h"

namespace hopwise::answers {

[[nodiscard]] CommandEnvironment ProcessEnvironment(bool colourTerminal);

}  // namespace hopwise::answers
