#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration CampaignCommand() {
  return {
      Command::Campaign,
      "campaign",
      "send one message to a list of any size, in stored batches",
      "A campaign is a named plan stored in the send journal: the recipients of a list\n"
      "in batches of at most 100, each sent once, in order, resumable.\n"
      "  campaign new NAME --from NUMBER (--to-file FILE | --csv FILE | --xlsx FILE)\n"
      "      [--column COL] [--sheet NAME] (--text TEXT | --text-file FILE) [--flash]\n"
      "      [--opt-out FILE] [--allow-any-number] [--max-parts N] [--dry-run]\n"
      "  campaign run NAME [--rate N] [--parallel N]\n"
      "  campaign new NAME --from-report CAMPAIGN --states 2,4,6,8\n"
      "  campaign status NAME\n"
      "  campaign report NAME [--wait SECONDS] [--csv FILE|-] [--xlsx FILE]\n"
      "  campaign list",
      "{column} in the text is that row's value of the list's header column; {{ and }}\n"
      "write braces. Rows with the same text share batches; a row without a value the\n"
      "text uses stops new before anything is stored. Numbers are read as send reads\n"
      "them; duplicates, opted-out numbers (opt-out and --opt-out) and numbers that do\n"
      "not look like mobile numbers are left out and counted. A text of more SMS parts\n"
      "than --max-parts (10 unless the settings file's max-parts says otherwise) stops\n"
      "new. new reads the credit once and stores the plan (--dry-run only shows it).\n"
      "run stops, keeping its place, on code 8, 4, 9, 1, 2 or 10, and after exchange\n"
      "failures; run it again to go on. Ctrl+C stops after the batch in flight.\n"
      "run exits 0 when every batch was accepted, 1 when a code stopped it or refused a\n"
      "batch, 3 when exchanges kept failing, 4 when a batch may or may not have been\n"
      "taken, 130 after Ctrl+C.\n"
      "report asks the delivery report of every accepted batch not final yet, keeps each\n"
      "recipient's latest state in the journal and prints the totals; with --wait it\n"
      "asks again with a growing pause (15 s of the service's time, up to 5 minutes) and\n"
      "exits 0 when every recipient was delivered, 1 when some final state is a failure,\n"
      "6 when the time ran out with some still pending. new --from-report makes a\n"
      "campaign of the recipients whose final state is one of --states, with the same\n"
      "sender, texts and fields.",
      {{"an action", {"ACTION"}}},
      [](CLI::App& campaign, CliArguments& a) {
        ChoiceOption(campaign, "ACTION", a.campaign.action,
                     {{"new", kCampaignNew}, {"run", kCampaignRun}, {"status", kCampaignStatus},
                      {"list", kCampaignList}, {"report", kCampaignReport}},
                     "what to do");
        campaign.add_option("NAME", a.campaign.name, "the campaign's name")->type_name("NAME");
        campaign.add_option("--from", a.from, "new: the sender line")->type_name("NUMBER");
        campaign.add_option("--to-file", a.toFile, "new: a plain list of numbers, read as send reads them")
            ->type_name("FILE|-");
        campaign.add_option("--csv", a.campaign.csv,
                            "new: a CSV list with a header row; report: write the report\n"
                            "there as CSV (UTF-8 with a byte order mark; - standard output)")
            ->type_name("FILE");
        campaign.add_option("--xlsx", a.campaign.xlsx,
                            "new: a spreadsheet list with a header row; report: write the\n"
                            "report there as a spreadsheet")
            ->type_name("FILE");
        campaign.add_option("--column", a.campaign.column,
                            "new: the numbers' column, by header name or from 1 (default: the\n"
                            "first column of mobile numbers)")
            ->type_name("COL");
        campaign.add_option("--sheet", a.campaign.sheet, "new: the spreadsheet's sheet (default: the first)")
            ->type_name("NAME");
        DeclareMessageTextOptions(campaign, a);
        campaign.add_flag("--flash", a.flash, "new: send as flash messages");
        campaign.add_option("--opt-out", a.campaign.optOutFile,
                            "new: numbers to leave out, besides the stored opt-out list")
            ->type_name("FILE");
        campaign.add_flag("--allow-any-number", a.allowAnyNumber,
                          "new: send to numbers that do not look like mobile numbers");
        WholeNumberOption(campaign, "--max-parts", a.maxParts, 1, "N",
                          "new: the most SMS parts each text may take (default 10)");
        campaign.add_flag("--dry-run", a.campaign.dryRun, "new: show the plan, store and send nothing");
        campaign.add_option("--from-report", a.campaign.fromReport,
                            "new: the recipients of this campaign's report, with --states")
            ->type_name("CAMPAIGN");
        campaign.add_option("--states", a.campaign.states,
                            "new --from-report: the final states to send to again, such as\n"
                            "2,4,6,8")
            ->type_name("LIST");
        WholeNumberOption(campaign, "--wait", a.waitSeconds, 0, "SECONDS",
                          "report: ask again until every state is final or SECONDS have\n"
                          "passed");
        WholeNumberOption(campaign, "--rate", a.campaign.rate, 1, "N", "run: at most N batches a minute");
        WholeNumberOption(campaign, "--parallel", a.campaign.parallel, 1, "N",
                          "run: N calls at once (default 1)");
      },
  };
}

CommandDeclaration OptOutCommand() {
  return {
      Command::OptOut,
      "opt-out",
      "the numbers no campaign sends to",
      "The stored opt-out list: campaign new leaves its numbers out.\n"
      "  opt-out add NUMBER... [--allow-any-number]\n"
      "  opt-out remove NUMBER...\n"
      "  opt-out list",
      "Numbers are stored as send reads them: 0912 123 4567 and +989121234567 are one.",
      {{"an action", {"ACTION"}}},
      [](CLI::App& optOut, CliArguments& a) {
        ChoiceOption(optOut, "ACTION", a.campaign.action,
                     {{"add", kOptOutAdd}, {"remove", kOptOutRemove}, {"list", kOptOutList}}, "what to do");
        optOut.add_option("NUMBER", a.campaign.numbers, "numbers to add or remove")->type_name("NUMBER");
        optOut.add_flag("--allow-any-number", a.allowAnyNumber,
                        "add: store numbers that do not look like mobile numbers");
      },
  };
}

}  // namespace cli
