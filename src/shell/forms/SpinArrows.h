#pragma once

class QToolButton;

namespace tovinex {

// Lets the arrow of an arrow button keep its size in proportion to the
// button's, whatever the monitor's scale.
void DrawArrowToScale(QToolButton& button);

}  // namespace tovinex
