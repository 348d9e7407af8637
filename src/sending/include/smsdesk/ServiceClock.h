// How far the service's clock is from this machine's, learned from what the service writes:
// the Date header of its replies, and the listed times of batches the journal knows by id.
// A batch missing from the service's list is "not sent" only when this is known.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace smsdesk::sending {

// One reading: the service's time less this machine's, on the scale of a listed time as
// ListedUtc reads it.
struct ClockReading {
  std::chrono::milliseconds offset;
  std::string source;  // for a detail: "its Date header", "batch 1001 (journal row 3)"
};

struct ClockEvidence {
  std::vector<ClockReading> dateHeaders;   // the Date header of each page of the list
  std::vector<ClockReading> knownBatches;  // listed time less time written, of accepted rows
};

struct ServiceClock {
  // Known within the tolerance: every reading agrees with every other.
  std::optional<std::chrono::milliseconds> offset;
  // Where to look for the batch, best first: the listed times' own reading, then the Date
  // header's, and with neither the service's clock as the client assumes it (0).
  std::vector<std::chrono::milliseconds> lookAt;
  std::string doubt;  // why offset is empty
  // A known batch's listed time says how the list writes its times; the Date header alone
  // says where the service's clock is, and the list is taken to write it as the client reads it.
  bool fromListedTimes = false;
};

// The listed times of known batches decide where they agree with each other; the Date header
// decides without them; readings that disagree by more than the tolerance leave it unknown.
ServiceClock LearnServiceClock(const ClockEvidence& evidence, std::chrono::milliseconds tolerance);

// "60 min ahead of this machine's", "in step with this machine's".
std::string OffsetText(std::chrono::milliseconds offset);

}  // namespace smsdesk::sending
