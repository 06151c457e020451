#pragma once

#include <string>

namespace tovinex {

// The tray images, by index into the icon list.
enum TrayImage : int { IdleImage = 0, NewQuoteImage = 1, FailureImage = 2, BusyImage = 3 };

enum class BalloonIcon { None, Info, Warning, Error };

// What the check needs of the tray: the face and a balloon. The quote code
// sees the tray only through this, so it runs without a screen.
class TrayPort {
 public:
  virtual ~TrayPort() = default;
  virtual void SetIconIndex(int index) = 0;
  // Title and text are Windows-1251; a balloon on screen is replaced.
  virtual void ShowBalloonHint(const std::string& title, const std::string& text, BalloonIcon icon,
                               int timeoutSeconds) = 0;
};

}  // namespace tovinex
