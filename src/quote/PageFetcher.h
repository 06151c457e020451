#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tovinex {

// One GET of a page of the site. The request runs on the event loop; the
// callback receives the body, or nothing for a failure of any kind.
class PageFetcher {
 public:
  using Done = std::function<void(std::optional<std::string> body)>;
  virtual ~PageFetcher() = default;
  // Starts the request; done runs exactly once unless Cancel comes first.
  virtual void Get(const std::string& path, Done done) = 0;
  // Abandons a running request; its callback will not run.
  virtual void Cancel() = 0;
};

}  // namespace tovinex
