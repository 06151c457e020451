#pragma once

#include <QMessageBox>
#include <memory>

namespace tovinex {

// The question asked before the program ends: centred on the screen,
// "&Yes" the default (Enter, Y) and "&No" the answer to Escape, N and the
// close box. It stands above every window of the program; parent only
// chooses the screen. Built apart from asking so that it can be looked at.
std::unique_ptr<QMessageBox> CreateExitConfirmation(QWidget* parent);

// Asks it, modal to the program's windows but answerable over any box that
// comes up above it; true only for Yes. The answer is kept from the moment
// it is given, for whoever asks while the question is still up.
//
// A close asks with ConfirmExit. Asked again while its own question is up,
// it brings that question forward and answers false: the close waiting for
// it acts on the answer. Asked while the session end's question is up, it
// joins that question and gets its answer, since the session end acts on a
// Yes only if the session goes ahead.
bool ConfirmExit(QWidget* parent);

// Asks it at the end of the desktop session. Asked while a question is up,
// it brings that one forward and takes its answer: at once if it has been
// given, else once it is, in a loop nested in the question's own. The close
// that opened the question gets the same answer and acts on a Yes itself,
// so that the Yes holds if the session end is cancelled.
bool ConfirmSessionEnd(QWidget* parent);

}  // namespace tovinex
