#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace tovinex {

// The About text, line by line; trailing blanks belong to it.
const QStringList& AboutLines();

// The About window: the About text in a read-only memo. Its close box only
// hides it; it lives until the program ends. It stays on top of other
// windows while the program is the active application; while another one
// is, it keeps its place just above the program's own windows.
class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Shows the window, or brings it to the front when already shown.
  void Show();

  QPlainTextEdit* const Memo1;

 private:
  void StayOnTop(bool on);
};

}  // namespace tovinex
