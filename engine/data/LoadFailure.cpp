/*
 * Keeps the errors of the first failed load in one function-local static list, which Report fills
 * while empty and Clear empties again.
 */
#include "engine/data/LoadFailure.h"

namespace engine::load_failure {
namespace {
std::vector<DataError>& First() {
  static std::vector<DataError> errors;
  return errors;
}
}  // namespace

void Report(const std::vector<DataError>& errors) {
  if (errors.empty() || !First().empty()) return;
  First() = errors;
}

bool Happened() { return !First().empty(); }
const std::vector<DataError>& Errors() { return First(); }
void Clear() { First().clear(); }

}  // namespace engine::load_failure
