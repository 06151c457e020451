#pragma once

class QMessageBox;

namespace tovinex {

// Gives a question box the system's question mark drawn for the box's own
// size on its screen, not a smaller one stretched.
void GiveQuestionIconToScale(QMessageBox& box);

}  // namespace tovinex
