#pragma once

#include <string>

#include "Cp1251.h"
#include "TrayPort.h"

namespace tovinex {

// The tray of a check as counts and the latest face, so that any number of
// checks can run against it without a record that grows.
class CountingTray : public TrayPort {
 public:
  void SetIconIndex(int index) override { image = index; }
  void ShowBalloonHint(const std::string& title, const std::string& text, BalloonIcon, int) override {
    if (title == Utf16ToCp1251(u"Что-то пошло не так")) {
      ++failureBalloons;
    } else {
      ++quoteBalloons;
      lastQuoteText = text;
    }
  }

  int image = -1;
  int failureBalloons = 0;
  int quoteBalloons = 0;
  std::string lastQuoteText;
};

}  // namespace tovinex
