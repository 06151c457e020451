#include "SpinEdit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "CaretClearance.h"
#include "FormsAccessible.h"
#include "IntegerText.h"
#include "SpinArrows.h"

namespace tovinex {
namespace {

constexpr std::chrono::milliseconds kFirstRepeat{400};
constexpr std::chrono::milliseconds kNextRepeat{100};

// Whether the key types its text into the field. A control character is
// typed unless Ctrl or Meta makes the key a shortcut. Anything else is
// typed when the line edit would insert it, by its own rule: Ctrl and
// Ctrl+Shift make a shortcut, except for a format mark, while Meta or
// Ctrl+Alt (AltGr) still type.
bool TypesText(const QKeyEvent& key) {
  const QString text = key.text();
  if (text.isEmpty()) return false;
  const QChar c = text.front();
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  if (c.unicode() < 0x20) return !(modifiers & (Qt::ControlModifier | Qt::MetaModifier));
  if (c.category() == QChar::Other_Format) return true;
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
         (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// Alt with a character is a menu command on Windows and never reaches the
// field as typing; X11 would insert the character.
bool IsAltCharacter(const QKeyEvent& key) {
  return (key.modifiers() & Qt::AltModifier) && !(key.modifiers() & Qt::ControlModifier) &&
         !key.text().isEmpty() && key.text().front().isPrint();
}

bool MayBeTyped(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return true;
  if (u == u'+' || u == u'-') return true;
  if (u < 0x20) return u != u'\r';  // Enter is refused like a letter
  return QLocale().decimalPoint().contains(c);
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QWidget(parent), beep_(&QApplication::beep) {
  InstallFormsAccessibility();  // before the line edit it presents
  editor_ = new QLineEdit(this);
  KeepCaretClearOfText(*editor_);
  upButton_ = new QToolButton(this);
  downButton_ = new QToolButton(this);
  const int buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  for (QToolButton* button : {upButton_, downButton_}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setFixedWidth(buttonWidth);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    DrawArrowToScale(*button);
    connect(button, &QToolButton::pressed, editor_, [this] { editor_->setFocus(Qt::MouseFocusReason); });
  }
  upButton_->setArrowType(Qt::UpArrow);
  downButton_->setArrowType(Qt::DownArrow);
  upButton_->setAccessibleName(QStringLiteral("Больше"));
  downButton_->setAccessibleName(QStringLiteral("Меньше"));
  connect(upButton_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(downButton_, &QToolButton::clicked, this, [this] { Step(-1); });
  SetRepeatDelays(kFirstRepeat, kNextRepeat);

  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  buttons->addWidget(upButton_);
  buttons->addWidget(downButton_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(editor_);
  layout->addLayout(buttons);

  setFocusPolicy(editor_->focusPolicy());
  setFocusProxy(editor_);
  editor_->installEventFilter(this);
  SetValue(minValue_);
}

int SpinEdit::Value() const { return ParseInteger(editor_->text().toStdString()).value_or(minValue_); }

void SpinEdit::SetValue(int value) {
  editor_->setText(QString::number(std::clamp(value, minValue_, maxValue_)));
}

void SpinEdit::SetRepeatDelays(std::chrono::milliseconds first, std::chrono::milliseconds next) {
  for (QToolButton* button : {upButton_, downButton_}) {
    button->setAutoRepeatDelay(static_cast<int>(first.count()));
    button->setAutoRepeatInterval(static_cast<int>(next.count()));
  }
}

void SpinEdit::Step(int delta) {
  SetValue(static_cast<int>(std::clamp<qint64>(qint64{Value()} + delta, minValue_, maxValue_)));
}

void SpinEdit::ClampText() {
  const int value = Value();
  if (std::clamp(value, minValue_, maxValue_) != value) SetValue(value);
}

bool SpinEdit::RefuseTyped(const QString& text) {
  if (std::all_of(text.begin(), text.end(), MayBeTyped)) return false;
  beep_();
  return true;
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != editor_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) {
        Step(key.key() == Qt::Key_Up ? +1 : -1);
        return true;
      }
      if (IsAltCharacter(key)) return true;
      return TypesText(key) && RefuseTyped(key.text());
    }
    case QEvent::InputMethod:
      return RefuseTyped(static_cast<const QInputMethodEvent&>(*event).commitString());
    case QEvent::FocusOut: {
      // Opening a menu or switching windows keeps the focus where it is as
      // far as the window is concerned; only a move to another of its
      // controls counts as leaving the field.
      const Qt::FocusReason reason = static_cast<const QFocusEvent&>(*event).reason();
      const QWidget* next = QApplication::focusWidget();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
          reason != Qt::MenuBarFocusReason && next && next != editor_ && next->window() == window())
        ClampText();
      return false;
    }
    default:
      return false;
  }
}

}  // namespace tovinex
