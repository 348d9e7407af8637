#include "FileReplacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ReportExport.h"

namespace smsdesk::sending {

namespace {

// A new, empty file of a unique name in the target's folder, so the rename stays on one file system.
std::filesystem::path MakeTemporary(const std::filesystem::path& target) {
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    throw ExportError("cannot write " + target.string() + ": " + std::strerror(errno));
  }
  close(fd);
  return std::filesystem::path(name.data());
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target)
    : target_(std::move(target)), temporary_(MakeTemporary(target_)) {}

FileReplacement::~FileReplacement() {
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void FileReplacement::Commit() {
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) {
    throw ExportError("cannot write " + target_.string() + ": " + error.message());
  }
  committed_ = true;
}

}  // namespace smsdesk::sending
