// Writing a file beside its place under a temporary name, then renaming it into place, so
// that a reader never sees half of it and a failure leaves the old file as it was. The
// file is its owner's alone (mkstemp's 0600): it lists people's numbers.
#pragma once

#include <filesystem>

namespace smsdesk::sending {

class FileReplacement {
 public:
  explicit FileReplacement(std::filesystem::path target);
  ~FileReplacement();  // removes the temporary file unless it was committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // Renames the temporary file into place; throws ExportError when that fails.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace smsdesk::sending
