#include "engine/data/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

std::string SizeText(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}
}  // namespace

DataFileRead ReadDataFile(const std::string& path, std::string& text, std::string* error, size_t limit) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = path + " " + why;
    return DataFileRead::Refused;
  };
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR: a part of the path is a file, so there is no such file either.
    if (errno == ENOENT || errno == ENOTDIR) return DataFileRead::Missing;
    return refuse(std::string("cannot be opened: ") + std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refuse(std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return refuse(std::string("is ") + KindOf(st.st_mode) + ", not a regular file");
  const std::string tooLarge = "is larger than " + SizeText(limit);
  if (static_cast<unsigned long long>(st.st_size) > limit) return refuse(tooLarge);
  std::string out;
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  // The size may change under us: read to the end, never past the cap.
  for (;;) {
    if (done == out.size()) {
      if (out.size() > limit) return refuse(tooLarge);
      out.resize(std::min(limit + 1, std::max<size_t>(out.size() * 2, 4096)));
    }
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(std::string("cannot be read: ") + std::strerror(errno));
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done > limit) return refuse(tooLarge);
  out.resize(done);
  text = std::move(out);
  return DataFileRead::Ok;
}

}  // namespace engine
