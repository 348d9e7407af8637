// Writes smsdesk-cli's manual page (from its template) or its bash completion, for the
// build: smsdesk-cli-docs man TEMPLATE OUTPUT | smsdesk-cli-docs bash-completion OUTPUT
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "CliDocs.h"

int main(int argc, char* argv[]) {
  const std::string what = argc > 1 ? argv[1] : "";
  std::string text;
  if (what == "man" && argc == 4) {
    std::ifstream pageTemplate(argv[2], std::ios::binary);
    if (!pageTemplate) {
      std::cerr << "smsdesk-cli-docs: cannot read " << argv[2] << '\n';
      return 1;
    }
    text = cli::ManualPage(std::string(std::istreambuf_iterator<char>(pageTemplate), {}));
  } else if (what == "bash-completion" && argc == 3) {
    text = cli::BashCompletion();
  } else {
    std::cerr << "usage: smsdesk-cli-docs man TEMPLATE OUTPUT | bash-completion OUTPUT\n";
    return 2;
  }
  std::ofstream output(argv[argc - 1], std::ios::binary);
  output << text;
  output.close();
  if (!output) {
    std::cerr << "smsdesk-cli-docs: cannot write " << argv[argc - 1] << '\n';
    return 1;
  }
  return 0;
}
