/*
 * Drives quote checks through a fake page fetcher and a fake tray, so that a test decides when the
 * page arrives and whether the tray fails. CheckQuote shows the busy face and requests the page;
 * the rest of the check runs inside Answer, which leads to a new quote, a known one or a failure.
 * The last quote and its byte sum carry over from one check to the next, so the order of answers
 * within a test matters.
 */
#include "QuoteCheck.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Cp1251.h"
#include "FakeFetcher.h"

namespace tovinex {
namespace {

struct Balloon {
  std::string title, text;
  BalloonIcon icon;
  int seconds;
};

// Records faces and balloons; can be told to fail on one face or on every
// balloon, as a tray that has gone away would.
class FakeTray : public TrayPort {
 public:
  // Throws before recording, so a refused face never appears in images.
  void SetIconIndex(int index) override {
    if (index == failingImage) throw std::runtime_error("tray gone");
    images.push_back(index);
  }
  void ShowBalloonHint(const std::string& title, const std::string& text, BalloonIcon icon,
                       int seconds) override {
    if (failingBalloons) throw std::runtime_error("tray gone");
    balloons.push_back({title, text, icon, seconds});
  }
  std::vector<int> images;
  std::vector<Balloon> balloons;
  // No face used here has this index, so none is refused until a test sets one.
  int failingImage = -1;
  bool failingBalloons = false;
};

using test::FakeFetcher;

// The rating block stands before the quote because the extraction cuts through it, and the host
// name must be present or the page counts as a failure.
std::string Page(const std::string& quote) {
  return "<html>kvotarium.ru<div class=\"q\"><div class=\"r\">+5</div><div>" + quote + "</div></div></html>";
}

class QuoteCheckTest : public testing::Test {
 protected:
  // Runs one check from start to end; the answer is handled before this returns, so the tray can
  // be examined at once. A failed ASSERT leaves only this helper, not the calling test.
  void Check(std::optional<std::string> body) {
    ASSERT_TRUE(check.CheckQuote());
    EXPECT_EQ(tray.images.back(), BusyImage);
    http.Answer(std::move(body));
  }
  FakeTray tray;
  FakeFetcher http;
  // Declared after the fakes it works with, so they are built before it and destroyed after it.
  QuoteCheck check{"kvotarium.ru", http, tray};
};

TEST_F(QuoteCheckTest, ANewQuoteRaisesOneBalloonAndTheSameQuoteNone) {
  Check(Page("&lt;nick&gt; hi<br>there"));
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.balloons[0].title, Utf16ToCp1251(u"Kvotarium пишет:"));
  EXPECT_EQ(tray.balloons[0].text, "<nick> hi\rthere");
  EXPECT_EQ(tray.balloons[0].icon, BalloonIcon::Info);
  EXPECT_EQ(tray.balloons[0].seconds, 50);
  EXPECT_EQ(tray.images, (std::vector<int>{BusyImage, NewQuoteImage}));
  EXPECT_EQ(check.LastQuote, "<nick> hi\rthere");
  EXPECT_EQ(check.LastQuoteSum, ByteSum("<nick> hi\rthere"));

  // The other spelling of the line break decodes to the same "\r", which shows that decoded texts
  // are compared, not page sources.
  Check(Page("&lt;nick&gt; hi<br />there"));
  EXPECT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.images.back(), IdleImage);
}

TEST_F(QuoteCheckTest, AnotherQuoteWithTheSameByteSumRaisesNoBalloonButIsKept) {
  // Both texts add up to 97 + 98 + 99 = 294, so the second counts as already announced.
  Check(Page("abc"));
  Check(Page("cba"));
  EXPECT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(check.LastQuote, "cba");
  // The "+" adds 43 and makes the sum 337, a change; going back to 294 is a change again, which
  // gives three balloons.
  Check(Page("abc+"));
  Check(Page("abc"));  // seen before, but not the last announced one
  EXPECT_EQ(tray.balloons.size(), 3u);
}

TEST_F(QuoteCheckTest, FailuresKeepTheLastQuoteAndShowTheFailureBalloon) {
  Check(Page("first"));
  // No answer, a page without the host name and an empty page must all end alike.
  const std::optional<std::string> failures[] = {std::nullopt, "<div class=\"q\">no host name</div>", ""};
  for (const auto& failure : failures) {
    Check(failure);
    EXPECT_EQ(tray.images.back(), FailureImage);
    EXPECT_EQ(tray.balloons.back().title, Utf16ToCp1251(u"Что-то пошло не так"));
    EXPECT_EQ(tray.balloons.back().text, Utf16ToCp1251(u"Может у вас кончился интернет?"));
    EXPECT_EQ(tray.balloons.back().seconds, 50);
    EXPECT_EQ(check.LastQuote, "first");
    EXPECT_EQ(check.LastQuoteSum, ByteSum("first"));
  }
}

TEST_F(QuoteCheckTest, APageOfTheSiteWithoutAQuoteBlockStillGivesAQuote) {
  // Containing the host name is enough to pass as a page of the site.
  Check("<html><body>kvotarium.ru is down for maintenance</body></html>");
  EXPECT_EQ(tray.images.back(), NewQuoteImage);
  // Only the last cut finds nothing to cut through and takes four bytes.
  EXPECT_EQ(check.LastQuote, "l><body>kvotarium.ru is down for maintenance</body></html>");
}

TEST_F(QuoteCheckTest, TheRandomSwitchChoosesThePathOfTheNextCheck) {
  Check(Page("a"));
  check.RandomQuotes = true;
  Check(Page("b"));
  check.RandomQuotes = false;
  Check(Page("c"));
  EXPECT_EQ(http.paths, (std::vector<std::string>{"/", "/random/", "/"}));
}

TEST_F(QuoteCheckTest, OneCheckAtATimeAndNothingAfterStop) {
  int ended = 0;
  ASSERT_TRUE(check.CheckQuote([&] { ++ended; }));
  // Adding 100 would make a call of the refused check's callback stand out in the count.
  EXPECT_FALSE(check.CheckQuote([&] { ended += 100; }));
  EXPECT_EQ(http.paths.size(), 1u);
  http.Answer(Page("x"));
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(check.Running());

  ASSERT_TRUE(check.CheckQuote([&] { ++ended; }));
  // Stop drops the request without calling ended or changing the face, so the busy face stays, and
  // later checks are refused.
  check.Stop();
  EXPECT_FALSE(http.pending);
  EXPECT_FALSE(check.CheckQuote());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(tray.images.back(), BusyImage);
}

// The tray's error goes on, but the check is over: ended has run, and the
// next check starts once the tray works again.
TEST_F(QuoteCheckTest, AFailingTrayStillEndsTheCheck) {
  struct Case {
    const char* what;
    int failingImage;
    bool failingBalloons;
    bool requested;  // the busy face comes before the request
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"busy face", BusyImage, false, false, {}},
      {"failure face, request failed", FailureImage, false, true, std::nullopt},
      {"failure face, page of another site", FailureImage, false, true, "<html>elsewhere</html>"},
      {"failure balloon", -1, true, true, std::nullopt},
      {"new-quote balloon, then the failure balloon", -1, true, true, Page("new")},
  };
  // All cases share one fixture, so a check left running by one case would make the next fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tray.failingImage = c.failingImage;
    tray.failingBalloons = c.failingBalloons;
    int ended = 0;
    if (c.requested) {
      ASSERT_TRUE(check.CheckQuote([&] { ++ended; }));
      EXPECT_THROW(http.Answer(c.answer), std::runtime_error);
    } else {
      EXPECT_THROW(check.CheckQuote([&] { ++ended; }), std::runtime_error);
      // The busy face failed before the request, so nothing waits for an answer.
      EXPECT_FALSE(http.pending);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(check.Running());

    tray.failingImage = -1;
    tray.failingBalloons = false;
    // The label doubles as a fresh quote, whose byte sum has to differ from the last one for the
    // new-quote face to appear.
    Check(Page(c.what));
    EXPECT_EQ(check.LastQuote, c.what);
    EXPECT_EQ(tray.images.back(), NewQuoteImage);
  }
}

TEST(ByteSum, WrapsLikeA32BitSignedInteger) {
  EXPECT_EQ(ByteSum(""), 0);
  // Bytes count as unsigned: 255 + 1 is 256, where signed bytes would give 0.
  EXPECT_EQ(ByteSum("\xFF\x01"), 256);
  const std::string big(8421505, '\xFF');  // 255 * 8421505 = 2^31 + 127 + ...
  // The sum 2147483775 is 127 above 2^31 and wraps to -2147483521.
  EXPECT_EQ(ByteSum(big), static_cast<std::int32_t>(255u * 8421505u));
  EXPECT_LT(ByteSum(big), 0);
}

}  // namespace
}  // namespace tovinex
