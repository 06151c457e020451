#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLineEdit>

#include "CaretClearance.h"

namespace tovinex {
namespace {

// At 100 % Qt has DirectWrite measure and draw text as GDI does, hinted to
// whole pixels, which leaves each of Tahoma's digits a free column before the
// next character; at any other scale it draws the outlines as they are, and
// the digits, whose ink reaches within a fraction of a pixel of their
// advance, touch the cursor drawn where the last advance ends. A pixel of 96
// dots per inch after each character gives the column back, scaled. Qt
// chooses between the two by the application's ratio, and so does this.
void SpaceForScale(QLineEdit& editor) {
  // Only the spacing: the rest of the font stays the window's.
  QFont spaced;
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, qFuzzyCompare(qApp->devicePixelRatio(), 1.0) ? 0.0 : 1.0);
  editor.setFont(spaced);
}

// Windows' scale can change while the program runs.
class SpacingOnScaleChange : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DevicePixelRatioChange) SpaceForScale(static_cast<QLineEdit&>(*watched));
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void KeepCaretClearOfText(QLineEdit& editor) {
  SpaceForScale(editor);
  editor.installEventFilter(new SpacingOnScaleChange(&editor));
}

}  // namespace tovinex
