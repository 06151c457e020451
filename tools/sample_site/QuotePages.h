#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tovinex::sample_site {

// The sample site's two pages, shaped like the real site's and written in
// Windows-1251: head, menu, every sample quote as a quote block (rating block,
// newline, body), footer. Each page names the host it is served as.
class QuotePages {
 public:
  // changePeriod is how long a quote heads the front page before the next one
  // is published; padBytes, when larger than a page, is the size every page is
  // padded to with further quote blocks and a comment.
  QuotePages(std::string host, std::chrono::seconds changePeriod, std::size_t padBytes, std::uint32_t seed);

  // The front page as it stands sinceStart after the site came up.
  std::string FrontPage(std::chrono::steady_clock::duration sinceStart) const;
  // A random page; its first quote is never the previous random page's.
  std::string RandomPage();

  static int QuoteCount();

 private:
  struct Shown {
    int quote;
    int id;
  };
  std::string Page(std::u16string_view title, const std::vector<Shown>& shown) const;
  std::string QuoteBlock(const Shown& shown) const;

  std::string host_;
  std::chrono::seconds changePeriod_;
  std::size_t padBytes_;
  std::vector<std::string> quotes_;  // Windows-1251 mark-up
  std::mt19937 random_;
  int lastRandom_ = -1;
};

}  // namespace tovinex::sample_site
