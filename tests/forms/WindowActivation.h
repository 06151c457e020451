#pragma once

#include <QTest>
#include <QWidget>

namespace tovinex::test {

// Under Wine on a loaded machine the window system has been seen to take
// longer than QTest's default 5 s to make a window active; the wait stays
// bounded.
inline bool WaitForWindowActive(QWidget* widget) { return QTest::qWaitForWindowActive(widget, 20000); }

}  // namespace tovinex::test
