// Fuzzes the preference file and --set-pref assignments. Whatever prefs.json holds, loading it keeps
// what it can read or sets the file aside and starts empty; it never crashes, and what loaded saves
// and loads back to the very same file.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/PreferenceStore.h"

namespace {

// A scratch folder in memory where there is one, gone when the fuzzer exits.
struct Folder {
  std::string path;
  Folder() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    path = std::string(base) + "/skyrail-fuzz-prefs-XXXXXX";
    if (!mkdtemp(path.data())) abort();
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  static const Folder folder = (logging::SetConsoleEnabled(false), Folder());
  static const std::string file = folder.path + "/prefs.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  PreferenceStore::Load(file);
  PreferenceStore::GetInt("Money");
  PreferenceStore::GetFloat("Volume");
  PreferenceStore::GetString("Name");
  std::string error;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!PreferenceStore::ApplyAssignment(text, &error) && error.empty()) abort();  // a refusal says why

  if (!PreferenceStore::Flush()) abort();
  std::string saved = Read(file);
  PreferenceStore::Load(file);
  if (!PreferenceStore::Flush()) abort();
  if (Read(file) != saved) abort();  // a saved store reads back as itself

  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path, ec)) std::filesystem::remove(entry.path(), ec);
  return 0;
}
