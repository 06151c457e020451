#pragma once

#include <memory>

namespace tovinex::test {

// A tray for the main window to hide in. Made before the application; the
// tray itself comes with Start, once the application exists, and goes with
// Stop, before the application does.
class TrayForTests {
 public:
  TrayForTests();
  ~TrayForTests();
  void Start();
  void Stop();

 private:
  struct Host;
  std::unique_ptr<Host> host_;
};

}  // namespace tovinex::test
