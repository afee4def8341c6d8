#include "app/program.h"

namespace hopwise {

void RunPathPrediction(Console& /*console*/, ProgramState& /*state*/) {}
void RunMufTables(Console& /*console*/, ProgramState& /*state*/) {}

}  // namespace hopwise
