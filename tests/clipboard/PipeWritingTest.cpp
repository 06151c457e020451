// The clipboard's text to a reading program, through the pipe it handed over.
#include "PipeWriting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace tovinex {
namespace {

using namespace std::chrono_literals;

// Far more than a pipe holds, so that the writer must wait for its reader.
const std::string kBigText(1 << 20, 'q');

class PipeWritingTest : public testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does
    ASSERT_EQ(::pipe(ends_), 0);
  }
  void TearDown() override {
    for (const int end : ends_)
      if (end >= 0) ::close(end);
  }
  void CloseEnd(int& end) {
    ::close(end);
    end = -1;
  }

  int ends_[2] = {-1, -1};
  int& reader_ = ends_[0];
  int& writer_ = ends_[1];
};

TEST_F(PipeWritingTest, AReaderThatReadsGetsEveryByte) {
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t got; (got = ::read(reader_, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(got));
  });
  EXPECT_TRUE(WriteToReader(writer_, kBigText, 5s));
  CloseEnd(writer_);
  reader.join();
  EXPECT_EQ(received, kBigText);
}

// Without the limit the program would hang here for good.
TEST_F(PipeWritingTest, AReaderThatStopsReadingGetsTheRestRefused) {
  EXPECT_FALSE(WriteToReader(writer_, kBigText, 50ms));
}

// Each wait for room is short, but the whole would take seconds: the
// patience is for the whole.
TEST_F(PipeWritingTest, AReaderThatTricklesGetsTheRestRefusedInTime) {
  std::atomic<bool> writing{true};
  std::thread reader([&] {
    char page[4096];
    while (writing && ::read(reader_, page, sizeof page) > 0) std::this_thread::sleep_for(20ms);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WriteToReader(writer_, kBigText, 100ms));
  const auto took = std::chrono::steady_clock::now() - start;
  writing = false;
  reader.join();
  EXPECT_LT(took, 2s);
}

TEST_F(PipeWritingTest, AReaderThatHasGoneIsRefused) {
  CloseEnd(reader_);
  EXPECT_FALSE(WriteToReader(writer_, "quote", 50ms));
}

}  // namespace
}  // namespace tovinex
