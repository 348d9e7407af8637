// The phone book's search as a person types, on the dialog's own models: 100,000 contacts on
// ContactTableModel behind ContactFilterModel, sorted by number as the dialog shows them, one
// SetQuery a keystroke (the filter asked of every row, the shown rows sorted again). The goal,
// printed met or not: at most 20 ms a keystroke.
//
//   bench_phone_book [--contacts N]
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ContactTableModel.h"

namespace {

using Clock = std::chrono::steady_clock;
// Held against the slowest keystroke of each sort order, not the median.
constexpr double kMostKeystrokeMs = 20;

const char* const kFirstNames[] = {"علی", "مریم", "رضا", "زهرا", "محمد", "فاطمه", "حسین", "نیک‌نام", "Sara", "John"};
const char* const kLastNames[] = {"رضایی", "احمدی", "کاظمی", "مصطفوی", "Smith", "حسینی", "یزدانی", "کریمی"};
const char* const kCities[] = {"تهران", "شیراز", "تبریز", "مشهد", "اصفهان", "Karaj"};

// Builds the contacts from the index alone, so each run searches the same data. Index 42 gets
// number 09120000042, the third first name, the fifth last name (Smith), the first city, the year
// 1393 and the group vip. The index is padded to seven digits, so it must not have more than
// seven. Full names repeat every 80 contacts.
std::vector<smsdesk::sending::Contact> People(std::size_t count) {
  std::vector<smsdesk::sending::Contact> contacts(count);
  for (std::size_t at = 0; at < count; ++at) {
    const std::string digits = std::to_string(at);
    contacts[at].number = "0912" + std::string(7 - digits.size(), '0') + digits;
    contacts[at].name = std::string(kFirstNames[at % 10]) + " " + kLastNames[(at / 10) % 8];
    contacts[at].fields = {{"city", kCities[at % 6]}, {"customer since", std::to_string(1390 + at % 13)}};
    contacts[at].groups = {at % 3 == 0 ? "vip" : "customers"};
  }
  return contacts;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::size_t count = 100000;
  // Stops one short of the end, so the option has a value after it; other arguments are ignored.
  for (int at = 1; at + 1 < argc; ++at) {
    if (std::strcmp(argv[at], "--contacts") == 0) count = std::stoul(argv[at + 1]);
  }
  ContactTableModel contacts;
  const auto loadStart = Clock::now();
  // The contacts are built within the timed span, so the load time includes making them as well as
  // filling the model.
  contacts.SetContacts(People(count));
  const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();
  bool met = true;
  for (const auto& [column, title] : {std::pair{ContactTableModel::Number, "by number"},
                                      std::pair{ContactTableModel::Name, "by name"}}) {
    // A new filter for each sort order, over the one shared model, so neither pass inherits the
    // other's query or sorting.
    ContactFilterModel filter(contacts);
    const auto sortStart = Clock::now();
    filter.sort(column, Qt::AscendingOrder);
    const double sortMs = std::chrono::duration<double, std::milli>(Clock::now() - sortStart).count();
    std::vector<double> keystrokes;
    int shown = 0;
    // The queries differ from the stored text as typing does: Arabic yeh and kaf for the Persian
    // letters, a name without its zero-width non-joiner, Persian digits, and lower case. The last
    // one combines a city with a year, which are separate fields.
    for (const QString& query : {QStringLiteral("رضاي"), QStringLiteral("كاظمي"), QStringLiteral("نیکنام احمدی"),
                                QStringLiteral("۰۹۱۲۰۰۵"), QStringLiteral("karaj 1399")}) {
      QString typed;
      // Each character added is one keystroke, so the first query is timed four times, on prefixes
      // of one to four letters.
      for (const QChar c : query) {
        typed += c;
        const auto start = Clock::now();
        filter.SetQuery(typed);
        // Counting the rows inside the timed span also charges the keystroke for any work put off
        // until the rows are asked for.
        shown = filter.rowCount();
        keystrokes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      // Not timed, and it makes each query start from the full list instead of the previous
      // result.
      filter.SetQuery({});  // the search box cleared, every contact shown again
    }
    // Sorting puts the worst time last and the median in the middle.
    std::sort(keystrokes.begin(), keystrokes.end());
    const double worst = keystrokes.back();
    // Both sort orders must meet the goal for the program to exit with 0.
    met = met && worst <= kMostKeystrokeMs;
    std::printf("phone book over %zu contacts sorted %s (model filled in %.1f ms, sorted in %.1f ms): %zu "
                "keystrokes, median %.2f ms, worst %.2f ms (last query shows %d), goal <= %.0f ms: %s\n",
                count, title, loadMs, sortMs, keystrokes.size(), keystrokes[keystrokes.size() / 2], worst, shown,
                kMostKeystrokeMs, worst <= kMostKeystrokeMs ? "met" : "NOT met");
  }
  return met ? 0 : 1;
}
