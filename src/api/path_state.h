#pragma once
// What a set-up path of the library holds behind its public figures: the records the engines and the report
// writers read, as the setup sequence of the dialogue leaves them.
#include "hopwise/hopwise.h"
#include "setup/path_setup.h"

namespace hopwise::api::detail {

struct PathState {
  PathFigures figures;
  PathSetup setUp;
};

}  // namespace hopwise::api::detail
