// What every fuzz target shares: a check that stops the run on a broken rule, so the
// input that broke it is kept as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

inline void Require(bool holds, const std::string& rule) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: rule broken: %s\n", rule.c_str());
  std::abort();
}

inline bool IsOneLine(const std::string& text) {
  return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

}  // namespace fuzzing
