// A folder of the benchmark's own (under the temporary folder unless told another root, such
// as /dev/shm), one subfolder per run, all removed when it goes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& program,
                         const std::filesystem::path& root = std::filesystem::temp_directory_path())
      : path_(root / (program + "." + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path Next() { return path_ / std::to_string(++runs_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int runs_ = 0;
};

}  // namespace bench
