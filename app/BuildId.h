// Which build this is. A recording replays only on a build of the same behaviour: the same source
// files compiled the same way (build type, sanitizers, compiler). The id changes with any edit to
// engine/, game/, app/ or the build files, so two builds with one id behave alike.
#pragma once

#include <string>

// "release-3f2a9c1e8b7d6a50": the build type, then a hash of the sources and how they were compiled.
std::string BuildBehaviour();
// "commit 8afe7bc1d2e3" (and " with changes" when the tree differed from it), for people.
std::string BuildFrom();
