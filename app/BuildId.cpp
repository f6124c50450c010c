/*
 * Hands out the two build-identity strings, each as its own copy.
 */
#include "BuildId.h"

#include "BuildIdValues.h"

std::string BuildBehaviour() { return SKYRAIL_BEHAVIOUR; }
std::string BuildFrom() { return SKYRAIL_BUILT_FROM; }
