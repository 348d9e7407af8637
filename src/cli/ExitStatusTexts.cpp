/*
 * Holds the wording for each exit status in one table, so that whatever shows the statuses can
 * draw on the same texts. The entries use the named constants, so a changed number carries over by
 * itself, but a changed meaning has to be reworded here.
 */
#include "ExitStatusTexts.h"

#include "Commands.h"

namespace cli {

// The table is built on the first call and shared by later ones, so the reference stays good while
// the program runs. The line breaks inside the texts are set by hand.
const std::vector<ExitStatusText>& ExitStatusTexts() {
  static const std::vector<ExitStatusText> texts{
      {kAccepted, "accepted: a credit or count read, send or delivery code 0 (a send\n"
                  "whose reply was lost too, once the service lists it); parts always"},
      {kServiceCode, "the service answered with another code (printed)"},
      {kUsage, "a usage error; nothing was sent"},
      {kExchangeFailed, "the exchange with the service failed before the request went out in\n"
                        "full, so it surely did not act (the reason on standard error)"},
      {kMaybeActed, "the request went out in full but no reply of the service's came (none,\n"
                    "an error status, or one it cannot be): it may have acted, and the\n"
                    "service's list could not yet tell (history --settle later; the reason\n"
                    "on standard error)"},
      {kOutputLost, "the result could not be written to standard output (the reason,\n"
                    "and an accepted send's batch id or the campaign to look at, on\n"
                    "standard error)"},
      {kStillPending, "delivery --wait, campaign report --wait: the time ran out with some\n"
                      "recipients still pending (with --wait, 0 means every recipient was\n"
                      "delivered and 1 that some final state is a failure)"},
      {kInterrupted, "campaign run: Ctrl+C stopped it after the batch in flight"},
  };
  return texts;
}

}  // namespace cli
