/*
 * Describes the delivery report command: one positional batch id, checked while parsing, and two
 * ways of reading past the first page, --all and --wait. Parsing only fills CliArguments; a bad
 * value ends it with a UsageError.
 */
#include <charconv>

#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration DeliveryCommand() {
  return {
      Command::Delivery,
      "delivery",
      "the delivery report of a batch",
      "The delivery state of each recipient of a batch: the first ten by default.",
      "With --wait the exit status is 0 when every recipient was delivered, 1 when every\n"
      "state is final and some is a failure, 6 when the time ran out with some still pending.",
      {{"the batch id", {"BATCH_ID"}}},
      [](CLI::App& delivery, CliArguments& a) {
        delivery
            .add_option_function<std::string>(
                "BATCH_ID",
                [&a](const std::string& text) {
                  std::int32_t id = 0;
                  const auto [end, error] =
                      std::from_chars(text.data(), text.data() + text.size(), id);
                  // from_chars stops at the first character it cannot use, so the end is compared
                  // too: "12x" parses as 12 but stops before the x and is refused. "3000000000"
                  // does not fit 32 bits and is refused by the error code.
                  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
                    throw UsageError("the batch id is a whole number, not \"" + text + "\"");
                  }
                  a.batchId = id;
                },
                "the batch id that send printed")
            ->type_name("BATCH_ID");
        delivery.add_flag("--all", a.all, "ask page after page until the report is complete");
        // The smallest value is 0, so --wait 0 is accepted.
        WholeNumberOption(delivery, "--wait", a.waitSeconds, 0, "SECONDS",
                          "read every page, and ask again with a growing pause (15 s of the\n"
                          "service's time, doubling up to 5 minutes) until every state is\n"
                          "final or SECONDS have passed; then print the totals");
      },
  };
}

}  // namespace cli
