// What SQLite does not look at when it opens a file: whether the file is as long as its own
// header says. A journal cut short reads as one with fewer rows, so a batch sent already
// could look unsent.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace smsdesk::sending {

// Why the journal file is damaged in this way, if it is; nothing for a new, empty or
// well-formed file, or one whose write-ahead log still holds pages (the file's own header
// may then be behind).
std::optional<std::string> CutShortReason(const std::filesystem::path& file);

}  // namespace smsdesk::sending
