/*
 * Builds the kinds of option that several commands share, so that they parse and complain alike.
 * Number and choice options check their text during parsing, then write the target or throw
 * UsageError. ChoiceWords reads the words of a choice option back from the type name that
 * ChoiceOption gave it. The targets are held by reference and must outlive the parse.
 */
#include <charconv>

#include "CommandDeclaration.h"

namespace cli {

CLI::Option* WholeNumberOption(CLI::App& app, const std::string& name, std::int32_t& target,
                               std::int32_t smallest, const std::string& valueName,
                               const std::string& help) {
  return app
      .add_option_function<std::string>(
          name,
          [name, &target, smallest](const std::string& value) {
            std::int32_t number = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            // The whole text must be a number that fits 32 bits and is not below smallest. The
            // target is written only after this test, so a refused value leaves it as it was.
            if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
                number < smallest) {
              throw UsageError(name + " takes a whole number from " + std::to_string(smallest) +
                               ", not \"" + value + "\"");
            }
            target = number;
          },
          help)
      ->type_name(valueName);
}

CLI::Option* ChoiceOption(CLI::App& app, const std::string& name, std::int32_t& target,
                          const Choices& choices, const std::string& help) {
  std::string words;
  for (const auto& [word, value] : choices) words += (words.empty() ? "" : "|") + word;
  return app
      .add_option_function<std::string>(
          name,
          [name, &target, choices, words](const std::string& given) {
            // The words must match exactly, case included. The callback owns a copy of the
            // choices, since a caller may pass a temporary list.
            for (const auto& [word, value] : choices) {
              if (word == given) {
                target = value;
                return;
              }
            }
            std::string list;
            for (std::size_t i = 0; i < choices.size(); ++i) {
              // Joins the words as a sentence would: three choices give "auto, always or never",
              // two give "a or b".
              list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i].first;
            }
            throw UsageError(name + " takes " + list + ", not \"" + given + "\"");
          },
          help)
      ->type_name(words);
}

// Tells a choice option by its type name, which may hold only small letters and bars:
// "in|out|scheduled" gives three words, while "NUMBER" and "FILE|-" give none. A choice word with
// a digit, a dash or a capital would therefore hide the whole list.
std::vector<std::string> ChoiceWords(const CLI::Option& option) {
  const std::string name = option.get_type_name();
  if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz|") != std::string::npos) {
    return {};
  }
  std::vector<std::string> words;
  for (std::size_t start = 0; start <= name.size();) {
    // Without a further bar the end is the length of the name, and start then passes it and ends
    // the loop. For "in|out" the ends are 2 and 6, and start goes 0, 3, 7.
    const std::size_t end = std::min(name.find('|', start), name.size());
    words.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

void DeclareMessageTextOptions(CLI::App& app, CliArguments& bound) {
  app.add_option("--text", bound.text, "the message text, UTF-8")->type_name("TEXT");
  app.add_option("--text-file", bound.textFile,
                 "the message text from a file or standard input; one final\n"
                 "line break is not part of the text")
      ->type_name("FILE|-");
}

void DeclareTemplateOption(CLI::App& app, CliArguments& bound) {
  app.add_option("--template", bound.contacts.templateName, "the text of a template kept by template add")
      ->type_name("NAME");
}

}  // namespace cli
