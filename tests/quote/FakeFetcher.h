#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PageFetcher.h"

namespace tovinex::test {

// Answers each request when the test says so, like a request on the event loop.
class FakeFetcher : public PageFetcher {
 public:
  void Get(const std::string& path, Done done) override {
    paths.push_back(path);
    pending = std::move(done);
  }
  void Cancel() override { pending = {}; }
  void Answer(std::optional<std::string> body) { std::exchange(pending, {})(std::move(body)); }
  std::vector<std::string> paths;
  Done pending;
};

}  // namespace tovinex::test
