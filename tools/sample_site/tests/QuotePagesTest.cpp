/*
 * Checks the pages through the decoder the notifier uses: a page is built, its first quote body
 * extracted, the markup decoded and the Windows-1251 text converted to UTF-16. That ties the
 * sample markup to the extraction and decoding code, so a change on either side can fail here.
 * Time is passed in and the seeds are fixed, so no test has to wait.
 */
#include "QuotePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Cp1251.h"
#include "MarkupDecoding.h"
#include "QuoteExtraction.h"

namespace tovinex::sample_site {
namespace {

using std::chrono::seconds;

const std::string kHost = "kvotarium.test";
const std::string kQuoteStart = "<div class=\"q\">";

// The first quote of a page, as the notifier will show it.
std::u16string FirstQuote(const std::string& page) {
  return Cp1251ToUtf16(DecodeMarkup(ExtractQuoteBody(page)));
}

std::u16string SecondQuote(const std::string& page) {
  // Cuts the page at its second block, which then is the first one FirstQuote meets; the page
  // needs at least two.
  return FirstQuote(page.substr(page.find(kQuoteStart, page.find(kQuoteStart) + 1)));
}

// Markup the decoder should have turned into text: a line-break tag, an
// entity, or a line feed of the page source.
bool HasLeftoverMarkup(const std::string& text) {
  if (text.find("<br") != std::string::npos || text.find('\n') != std::string::npos) return true;
  for (auto amp = text.find('&'); amp != std::string::npos; amp = text.find('&', amp + 1)) {
    const auto name =
        text.find_first_not_of("#0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", amp + 1);
    // At least one character must stand between '&' and ';', so "&amp;" counts as left over but
    // the decoded ampersand in "Чай & Кофе", followed by a space, does not.
    if (name != std::string::npos && name > amp + 1 && text[name] == ';') return true;
  }
  return false;
}

std::size_t QuoteBlocks(const std::string& page) {
  std::size_t blocks = 0;
  for (auto at = page.find(kQuoteStart); at != std::string::npos; at = page.find(kQuoteStart, at + 1))
    ++blocks;
  return blocks;
}

TEST(QuotePages, FrontPageHoldsTheHostAndADecodableFirstQuote) {
  const std::string page = QuotePages(kHost, seconds(30), 0, 1).FrontPage(seconds(0));
  EXPECT_NE(page.find(kHost), std::string::npos);
  // With a pad size of 0 no archived blocks are added, so each quote appears exactly once.
  EXPECT_EQ(QuoteBlocks(page), static_cast<std::size_t>(QuotePages::QuoteCount()));
  const std::string body = ExtractQuoteBody(page);
  // Both spellings must be in the raw body, or the comparison below would not show that each
  // decodes to a CR.
  EXPECT_NE(body.find("<br>"), std::string::npos);
  EXPECT_NE(body.find("<br />"), std::string::npos);
  EXPECT_EQ(FirstQuote(page),
            u"<Барсик> Купил умную колонку.\r<Барсик> Спросил у неё: \"Который час?\"\r"
            u"<Барсик> Она ответила: «Пора спать».\r<Мурка> И что, легли?\r"
            u"<Барсик> Нет, спорим с ней уже третий час.");
}

TEST(QuotePages, FrontPagePublishesANewQuoteEveryPeriod) {
  const QuotePages pages(kHost, seconds(30), 0, 1);
  const std::u16string first = FirstQuote(pages.FrontPage(seconds(0)));
  // 29 / 30 is still 0 whole periods; the change falls exactly on second 30.
  EXPECT_EQ(FirstQuote(pages.FrontPage(seconds(29))), first);

  const std::string later = pages.FrontPage(seconds(30));
  EXPECT_EQ(FirstQuote(later),
            u"<Dimon> Мама спросила, чем я занимаюсь на работе.\r<Dimon> Сказал, что пишу код.\r"
            u"<Dimon> Теперь она всем рассказывает, что сын у неё шифровальщик.");
  EXPECT_EQ(SecondQuote(later), first);  // the new quote pushed the old one down
  // After 13 periods the index is 13 % 13 = 0, so the cycle starts again with the first quote.
  EXPECT_EQ(FirstQuote(pages.FrontPage(seconds(30) * QuotePages::QuoteCount())), first);
}

TEST(QuotePages, EveryQuoteDecodesToCleanCyrillicText) {
  const QuotePages pages(kHost, seconds(1), 0, 1);
  std::set<std::string> seen;
  // With a period of one second, the second number is also the index of the quote on top, so the
  // loop visits each quote once.
  for (int published = 0; published < QuotePages::QuoteCount(); ++published) {
    const std::string page = pages.FrontPage(seconds(published));
    const std::string text = DecodeMarkup(ExtractQuoteBody(page));
    EXPECT_NE(page.find(kHost), std::string::npos);
    EXPECT_FALSE(HasLeftoverMarkup(text)) << published;
    // Cyrillic letters lie at 0xC0-0xFF in Windows-1251.
    EXPECT_TRUE(std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0xC0; }))
        << published;
    // A CR shows that at least one line break was decoded; every sample quote therefore needs one.
    EXPECT_NE(text.find('\r'), std::string::npos) << published;
    seen.insert(text);
  }
  // Equal sizes mean that no two quotes decode to the same text.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(QuotePages::QuoteCount()));
}

TEST(QuotePages, RandomPageChangesItsFirstQuoteOnEveryRequest) {
  // The fixed seed makes the draws repeat from run to run with the same standard library.
  QuotePages pages(kHost, seconds(1), 0, 7);
  std::set<std::u16string> known;
  for (int published = 0; published < QuotePages::QuoteCount(); ++published)
    known.insert(FirstQuote(pages.FrontPage(seconds(published))));

  std::set<std::u16string> seen;
  std::u16string previous;
  for (int request = 0; request < 20; ++request) {
    const std::string page = pages.RandomPage();
    const std::u16string quote = FirstQuote(page);
    EXPECT_NE(page.find(kHost), std::string::npos);
    // The first round compares with an empty string, which no quote equals.
    EXPECT_NE(quote, previous) << request;
    EXPECT_TRUE(known.contains(quote)) << request;
    // Holds for unpadded pages, where every quote has one block and no archived copies follow.
    EXPECT_EQ(QuoteBlocks(page), known.size());
    seen.insert(quote);
    previous = quote;
  }
  // More than two different quotes rules out a generator that just swaps between a pair.
  EXPECT_GT(seen.size(), 2u);
}

TEST(QuotePages, PaddingReachesTheAskedSizeAndKeepsTheFirstQuote) {
  QuotePages unpadded(kHost, seconds(30), 0, 1);
  const std::string plain = unpadded.FrontPage(seconds(0));
  // The longer of the two kinds, so that each size below leaves room on both. A random page holds
  // the same blocks in any order, so its length does not vary with the draw.
  const std::size_t natural = std::max(plain.size(), unpadded.RandomPage().size());
  // A remainder too small for a comment is padded with blank lines.
  for (const std::size_t size : {std::size_t{100 * 1024}, natural + 3, natural + 10, natural + 900}) {
    QuotePages pages(kHost, seconds(30), size, 1);
    for (const std::string& page : {pages.FrontPage(seconds(0)), pages.RandomPage()}) {
      // On the longer page, 3 spare bytes become newlines and 10 a comment with two spaces, while
      // 900 leave room for a further block first.
      EXPECT_EQ(page.size(), size);
      EXPECT_TRUE(page.ends_with("</body>\n</html>\n"));
      EXPECT_NE(page.find(kHost), std::string::npos);
    }
    EXPECT_EQ(FirstQuote(pages.FrontPage(seconds(0))), FirstQuote(plain)) << size;
  }
  // Shows that quote blocks do most of the filling; a comment alone would leave 13.
  EXPECT_GT(QuoteBlocks(QuotePages(kHost, seconds(30), 100 * 1024, 1).FrontPage(seconds(0))), 100u);
  // A pad size below the natural length must neither cut nor change the page.
  EXPECT_EQ(QuotePages(kHost, seconds(30), plain.size() / 2, 1).FrontPage(seconds(0)), plain);
}

}  // namespace
}  // namespace tovinex::sample_site
