/*
 * Estimates how far the service's clock is from this machine's, a positive offset meaning that the
 * service is ahead. LearnServiceClock takes a median from each kind of evidence, listed batch
 * times and Date headers, then tests whether the readings agree within each kind and between the
 * two. Disagreement beyond the tolerance is put into words in doubt and no offset is chosen, but
 * lookAt still holds the medians as places to look.
 */
#include "ServiceClock.h"

#include <algorithm>

namespace smsdesk::sending {

namespace {

using std::chrono::milliseconds;

// The readings must not be empty. With an even count the upper of the two middle values is taken:
// of 1, 2, 3 and 4 s it is 3 s.
milliseconds Median(const std::vector<ClockReading>& readings) {
  std::vector<milliseconds> offsets;
  for (const ClockReading& reading : readings) offsets.push_back(reading.offset);
  std::nth_element(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2),
                   offsets.end());
  return offsets[offsets.size() / 2];
}

// The two readings furthest apart, when they are further apart than the tolerance.
std::optional<std::string> Spread(const std::vector<ClockReading>& readings, milliseconds tolerance,
                                  const std::string& what) {
  // On an empty range minmax_element gives end iterators, which must not be dereferenced below.
  if (readings.empty()) return std::nullopt;
  const auto [low, high] = std::minmax_element(
      readings.begin(), readings.end(),
      [](const ClockReading& a, const ClockReading& b) { return a.offset < b.offset; });
  if (high->offset - low->offset <= tolerance) return std::nullopt;
  return what + " disagree: " + low->source + " puts the service's clock " + OffsetText(low->offset) +
         ", " + high->source + " " + OffsetText(high->offset);
}

std::string MinutesText(milliseconds tolerance) {
  return std::to_string(std::chrono::duration_cast<std::chrono::minutes>(tolerance).count()) + " min";
}

}  // namespace

std::string OffsetText(milliseconds offset) {
  // Truncated to whole seconds after the sign is dropped, so 999 ms either way reads as in step.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(offset < milliseconds{0} ? -offset : offset);
  if (seconds < std::chrono::seconds(1)) return "in step with this machine's";
  // Adding 30 rounds to the nearest minute: 89 s gives 1 min, 90 s gives 2 min.
  const std::string size = seconds < std::chrono::minutes(1)
                               ? std::to_string(seconds.count()) + " s"
                               : std::to_string((seconds.count() + 30) / 60) + " min";
  return size + (offset > milliseconds{0} ? " ahead of this machine's" : " behind this machine's");
}

ServiceClock LearnServiceClock(const ClockEvidence& evidence, milliseconds tolerance) {
  ServiceClock clock;
  const bool listed = !evidence.knownBatches.empty();
  const bool dated = !evidence.dateHeaders.empty();
  // The listed median goes in first: the comparison below reads it as lookAt[0], and front()
  // prefers it over the headers.
  if (listed) clock.lookAt.push_back(Median(evidence.knownBatches));
  if (dated) clock.lookAt.push_back(Median(evidence.dateHeaders));
  if (!listed && !dated) {
    clock.lookAt.push_back(milliseconds{0});
    clock.doubt =
        "the service's clock is not known: its replies carry no Date header and its list shows no "
        "batch this journal knows by id";
    return clock;
  }
  // The tests form a chain, so the first disagreement found is the one reported. The last test
  // reads lookAt[1], which exists when both kinds of evidence do.
  if (auto doubt = Spread(evidence.knownBatches, tolerance, "the listed times of batches this journal knows")) {
    clock.doubt = *doubt;
  } else if (auto dates = Spread(evidence.dateHeaders, tolerance, "the Date headers of its replies")) {
    clock.doubt = *dates;
  } else if (listed && dated && std::max(clock.lookAt[0], clock.lookAt[1]) - std::min(clock.lookAt[0], clock.lookAt[1]) > tolerance) {
    clock.doubt = "its Date header puts the service's clock " + OffsetText(clock.lookAt[1]) +
                  ", but its listed times of batches this journal knows put it " + OffsetText(clock.lookAt[0]);
  }
  if (!clock.doubt.empty()) {
    clock.doubt += ": the service's clock is not known within " + MinutesText(tolerance);
    return clock;
  }
  // With listed times at 3 s, headers at 5 s and a tolerance of a minute, the offset is 3 s.
  clock.offset = clock.lookAt.front();
  clock.fromListedTimes = listed;
  return clock;
}

}  // namespace smsdesk::sending
