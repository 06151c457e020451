/*
 * Builds the front and random pages as Windows-1251 strings. The constructor converts the sample
 * bodies once; FrontPage and RandomPage then choose an order and ids and hand that list to Page,
 * which adds menu, padding and footer. The front page follows from the elapsed time alone, while a
 * random page advances the generator and remembers its first quote, so its result depends on the
 * calls before it.
 */
#include "QuotePages.h"

#include <algorithm>

#include "Cp1251.h"
#include "SampleQuotes.h"

namespace tovinex::sample_site {

namespace {

constexpr int kFirstFrontId = 5000;
constexpr int kFirstRandomId = 1000;
constexpr int kFirstArchiveId = 10;
constexpr std::string_view kFooterEnd = "</div>\n</body>\n</html>\n";

std::string Cp1251(std::u16string_view text) { return Utf16ToCp1251(text); }

}  // namespace

// A period below one second is raised to one, which keeps the division in FrontPage away from
// zero.
QuotePages::QuotePages(std::string host, std::chrono::seconds changePeriod, std::size_t padBytes,
                       std::uint32_t seed)
    : host_(std::move(host)),
      changePeriod_(changePeriod < std::chrono::seconds(1) ? std::chrono::seconds(1) : changePeriod),
      padBytes_(padBytes),
      random_(seed) {
  for (const auto quote : SampleQuoteMarkup()) quotes_.push_back(Cp1251(quote));
}

int QuotePages::QuoteCount() { return static_cast<int>(SampleQuoteMarkup().size()); }

std::string QuotePages::FrontPage(std::chrono::steady_clock::duration sinceStart) const {
  // The newest quote comes first and pushes the older ones down the page.
  const auto published = static_cast<int>(std::max(sinceStart, {}) / changePeriod_);
  const int count = QuoteCount();
  std::vector<Shown> shown;
  for (int age = 0; age < count; ++age) {
    const int serial = published - age;
    // At the start published is 0, so age 1 gives serial -1: with 13 quotes that is index 12 and
    // id 4999. Adding count is needed because % keeps the sign of a negative serial.
    shown.push_back({((serial % count) + count) % count, kFirstFrontId + serial});
  }
  return Page(u"новые цитаты", shown);
}

std::string QuotePages::RandomPage() {
  const int count = QuoteCount();
  // Drawing from the other quotes keeps two random pages in a row apart.
  const int choices = lastRandom_ < 0 ? count : count - 1;
  int first = std::uniform_int_distribution<int>(0, choices - 1)(random_);
  // With 13 quotes and 4 shown last, the draw is 0 to 11; 4 to 11 move up to 5 to 12, so 4 cannot
  // come out. This needs at least two quotes.
  if (lastRandom_ >= 0 && first >= lastRandom_) ++first;
  lastRandom_ = first;
  std::vector<Shown> shown{{first, kFirstRandomId + first}};
  for (int quote = 0; quote < count; ++quote)
    if (quote != first) shown.push_back({quote, kFirstRandomId + quote});
  return Page(u"случайные цитаты", shown);
}

std::string QuotePages::Page(std::u16string_view title, const std::vector<Shown>& shown) const {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n<title>" +
      Cp1251(u"Квотариум — ") + Cp1251(title) +
      "</title>\n</head>\n<body>\n<div class=\"menu\"><a href=\"http://" + host_ + "/\">" + Cp1251(u"Новые") +
      "</a> | <a href=\"http://" + host_ + "/random/\">" + Cp1251(u"Случайные") + "</a> | <a href=\"http://" +
      host_ + "/best/\">" + Cp1251(u"Лучшие") + "</a></div>\n";
  for (const auto& quote : shown) page += QuoteBlock(quote);
  const std::string footer =
      "<div class=\"footer\">&copy; " + Cp1251(u"Квотариум") + ", " + host_ + std::string(kFooterEnd);

  // Older quotes fill the page up to the asked size; a comment takes the rest.
  for (int archived = 0;; ++archived) {
    const std::string block = QuoteBlock({archived % QuoteCount(), kFirstArchiveId + archived});
    // The footer counts too, so padding never takes the page past padBytes_; with 0 the first
    // round stops here.
    if (page.size() + block.size() + footer.size() > padBytes_) break;
    page += block;
  }
  if (page.size() + footer.size() < padBytes_) {
    const std::size_t rest = padBytes_ - page.size() - footer.size();
    constexpr std::string_view kOpen = "<!--", kClose = "-->\n";
    // The comment marks take 8 bytes: a rest of 3 becomes three newlines, a rest of 10 a comment
    // around two spaces.
    if (rest < kOpen.size() + kClose.size()) {
      page.append(rest, '\n');
    } else {
      page += kOpen;
      page.append(rest - kOpen.size() - kClose.size(), ' ');
      page += kClose;
    }
  }
  return page + footer;
}

std::string QuotePages::QuoteBlock(const Shown& shown) const {
  const std::string id = std::to_string(shown.id);
  // Derived from the id, so an id keeps its rating: 5000 gives 185000 % 900 + 50 = 550.
  const std::string rating = std::to_string(shown.id * 37 % 900 + 50);
  return "<div class=\"q\"><div class=\"vote\"><a href=\"/rate/" + id + "/up\">+</a> " + rating +
         " <a href=\"/rate/" + id + "/down\">-</a> <a href=\"/quote/" + id + "/\">#" + id +
         "</a></div>\n<div>" + quotes_[shown.quote] + "</div>\n</div>\n";
}

}  // namespace tovinex::sample_site
