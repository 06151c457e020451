#include "StatusNotifierHost.h"

namespace tovinex {

// The Windows notification area is the shell's own, and always there; Qt's
// Windows platform says so too, where the offscreen one of the tests would not.
bool SystemTrayAvailable() { return true; }

// Nor is there any StatusNotifier tray to hear of.
StatusNotifierHostWatch::StatusNotifierHostWatch(StatusNotifierTimings timings, QObject* parent)
    : QObject(parent), timings_(timings), wait_(timings.firstWait), answered_(true) {}

}  // namespace tovinex
