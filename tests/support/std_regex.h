#pragma once
// <regex> for the tests. GCC 12 with optimisation and the sanitizers warns that a std::function inside the
// library's own regex automaton may be used uninitialized (it is not; the warning is in the header alone, from no
// call of ours), so that one warning is off for the header's text only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
