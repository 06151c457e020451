/*
 * Builds a fixed-size window around one read-only text box and keeps it on top only while the
 * program is active. The constructor scales the design size by the font's line height and widens
 * the result if a line of the text needs more. From then on changes of the application's state
 * drive StayOnTop, which updates the widget's own flags first and then those of the platform
 * window, if there is one yet.
 */
#include "Unit2.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "FormsAccessible.h"
#include "UnderActiveWindow.h"

namespace tovinex {
namespace {

// The window was laid out at 96 dpi for a font with 13-pixel lines; it grows
// with a larger font and never shrinks below that size.
constexpr int kDesignLineHeight = 13;
constexpr int kDesignWidth = 400;
constexpr int kDesignHeight = 377;

// With 20-pixel lines the scale is 20 / 13, so 400 becomes 615 and 377 becomes 580; with 11-pixel
// lines it is held at 1.0 and both stay as they are.
int Scaled(int designPixels, int lineHeight) {
  const double scale = std::max(1.0, static_cast<double>(lineHeight) / kDesignLineHeight);
  return static_cast<int>(std::lround(designPixels * scale));
}

// The client width that shows the longest line whole beside the scroll bar.
int WidthForLongestLine(const QPlainTextEdit& memo) {
  int longest = 0;
  for (const QString& line : AboutLines())
    longest = std::max(longest, memo.fontMetrics().horizontalAdvance(line));
  // The document margin and the frame each count twice, for left and right. The margin is
  // fractional and is rounded up, since a width short by a pixel would wrap the longest line.
  const int margins =
      2 * static_cast<int>(std::ceil(memo.document()->documentMargin())) + 2 * memo.frameWidth();
  const int scrollBar = memo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &memo);
  return longest + margins + scrollBar + memo.cursorWidth() + 1;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Each element is one line of the box and is measured as such, trailing spaces included.
const QStringList& AboutLines() {
  static const QStringList lines{
      QStringLiteral("Kvotarium копипастер"),
      QStringLiteral("версия 1.0"),
      QStringLiteral(""),
      QStringLiteral("Эта нехитрая программка предназначена для любителей цитатника "),
      QStringLiteral("Kvotarium и служит простым инструментом для получения свежих цитат."),
      QStringLiteral("Программа с указанной в настройках периодичностью загружает с "),
      QStringLiteral("цитатника самую свежую цитату и показывает ее при помощи "),
      QStringLiteral("всплывающей подсказки."),
      QStringLiteral(""),
      QStringLiteral("Подсказку можно просто закрыть (соответствующая иконка [x]) либо "),
      QStringLiteral("кликнуть на любой другой ее области левой кнопкой мыши. При этом "),
      QStringLiteral("последняя цитата скопируется в буфер обмена, а подсказка закроется. "),
      QStringLiteral("После чего вы можете поделиться свежей цитатой с друзьями в аське, "),
      QStringLiteral("IRC, джаббере и т.д."),
      QStringLiteral(""),
      QStringLiteral("Известные баги:"),
      QStringLiteral(""),
      QStringLiteral("пока не выявлены"),
      QStringLiteral(""),
      QStringLiteral("Распознаваемые тэги:"),
      QStringLiteral(""),
      QStringLiteral("<br> (перевод строки)"),
      QStringLiteral("&quot; = \""),
      QStringLiteral("&amp; = & "),
      QStringLiteral("&lt; = < "),
      QStringLiteral("&gt; = > "),
      QStringLiteral("&curren; = ¤ "),
      QStringLiteral("&brvbar; = ¦ "),
      QStringLiteral("&sect; = § "),
      QStringLiteral("&copy; = © "),
      QStringLiteral("&ordf; = ? "),
      QStringLiteral("&laquo; = « "),
      QStringLiteral("&reg; = ® "),
      QStringLiteral("&deg; = ° "),
      QStringLiteral("&plusmn; = ± "),
      QStringLiteral("&micro; = µ "),
      QStringLiteral("&para; = ¶ "),
      QStringLiteral("&middot; = · "),
      QStringLiteral("&sup1; = ? "),
      QStringLiteral("&euro; = € "),
      QStringLiteral(""),
      QStringLiteral("Если вам интересна дальнейшая разработка этой утилитки, присылайте "),
      QStringLiteral("свои предложения мне на электронную почту: " TOVINEX_HOMEPAGE),
  };
  return lines;
}

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      Memo1(new QPlainTextEdit(this)) {
  InstallFormsAccessibility();
  setWindowTitle(QStringLiteral("О программе"));
  // Closing only hides it, and must not end a program whose main window
  // waits hidden in the tray.
  setAttribute(Qt::WA_QuitOnClose, false);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  QPalette memoPalette = Memo1->palette();
  // The box paints its background with Base, so giving Base the Button colour makes it blend into
  // the window.
  memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
  Memo1->setPalette(memoPalette);
  Memo1->setReadOnly(true);
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Kept visible even when nothing needs scrolling, because the width calculation always reserves
  // room for it.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setPlainText(AboutLines().join(u'\n'));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);

  const int lineHeight = fontMetrics().height();
  // Only the width makes room for the text; lines that don't fit the height are reached by
  // scrolling.
  setFixedSize(std::max(Scaled(kDesignWidth, lineHeight), WidthForLongestLine(*Memo1)),
               Scaled(kDesignHeight, lineHeight));
  // Every state other than active, hidden and suspended included, takes the window off the top
  // layer.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { StayOnTop(state == Qt::ApplicationActive); });
}

void TForm2::StayOnTop(bool on) {
  Qt::WindowFlags flags = windowFlags();
  if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  // Through the widget the change would hide the window and show it again,
  // taking the activation from the program just activated; the platform
  // window changes its stacking in place.
  overrideWindowFlags(flags);
  // Null until the window is first shown; the flags recorded above then apply when the platform
  // window is created.
  QWindow* window = windowHandle();
  if (!window) return;
  window->setFlags(flags);
  // Must follow setFlags, since it is leaving the top layer that may lift the window over the
  // active one.
  if (!on) PutUnderActiveWindow(*window);
}

// Also serves when the window is already open: show() then changes nothing, and the other two
// calls bring it forward and give it the keyboard.
void TForm2::Show() {
  show();
  raise();
  activateWindow();
}

}  // namespace tovinex
