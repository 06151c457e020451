#include "QuestionIcon.h"

namespace tovinex {

// The desktop's icon theme gives the question mark at every size already.
void GiveQuestionIconToScale(QMessageBox& /*box*/) {}

}  // namespace tovinex
