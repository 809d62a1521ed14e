// A disk of a few hundred KiB for a test's data folder: a tmpfs mounted on a fresh folder, which only a
// machine that lets the test mount (root, outside a locked-down container) gives; elsewhere the tests that
// need one skip, saying why.
#pragma once

#include "support/temp_folder.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class SmallDisk {
 public:
  // Mounted on `at`, by default a fresh folder.
  explicit SmallDisk(std::size_t kib, std::filesystem::path at = freshFolder("small-disk")) : path_(std::move(at)) {
    const std::string size = "size=" + std::to_string(kib) + "k";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0)
      mounted_ = true;
    else
      why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return path_; }

  // Makes the disk read-only (true) or writable again.
  bool setReadOnly(bool readOnly) {
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0),
                   nullptr) == 0;
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace testsupport
