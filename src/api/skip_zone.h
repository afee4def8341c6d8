#pragma once
// The skip zone of a coverage map's hour, apart from the computation of its cells so that it can be tried on
// cells made by hand.
#include <vector>

#include "hopwise/coverage.h"

namespace hopwise::api {

// Marks the cells of one hour that are not open and lie nearer the transmitter than the first hop of every open
// cell's mode on their bearing reaches (in sectors of 5 degrees; an open cell's first hop is its distance over the
// hops of its mode) as inside the first hop; the others that are not open as closed.
void MarkSkipZone(const std::vector<CoverageReceiver>& receivers, std::vector<CoverageCell>& cells);

}  // namespace hopwise::api
