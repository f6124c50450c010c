// Reading a whole data file (asset JSON, prefs.json, the service files, an input script) without
// trusting what sits at the path: only a regular file is read, it is opened without blocking (a
// FIFO or a device never stalls the game), and it must fit the size cap. docs/DATA.md "Limits".
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// 16 MiB: the largest shipped data file is about 150 KB, a long recorded script a few MB.
inline constexpr size_t kMaxDataFileBytes = size_t{16} << 20;

enum class DataFileRead {
  Ok,
  Missing,  // nothing at the path (or a dangling link)
  Refused,  // not a regular file, larger than the cap, or unreadable: `error` says which
};

// `error` reads "<path> is a FIFO, not a regular file", "<path> is larger than 16 MiB", ...
DataFileRead ReadDataFile(const std::string& path, std::string& text, std::string* error,
                          size_t limit = kMaxDataFileBytes);

}  // namespace engine
