#pragma once

#include <string>
#include <vector>

#include "TrayPort.h"

namespace tovinex::test {

// A tray that only remembers the faces it was given.
class ImageLog : public TrayPort {
 public:
  void SetIconIndex(int index) override { images.push_back(index); }
  void ShowBalloonHint(const std::string&, const std::string&, BalloonIcon, int) override {}
  std::vector<int> images;
};

}  // namespace tovinex::test
