#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

class QLineEdit;
class QToolButton;

namespace tovinex {

// A whole-number field with up and down arrow buttons. Its text is what the
// user typed or pasted; Value() reads it, SetValue() writes it. The bounds
// hold on writing, on stepping and when focus leaves for another control of
// the same window, never on reading.
class SpinEdit : public QWidget {
  Q_OBJECT

 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  // Bounds apply from the next write on; the text shown is left alone.
  // MinValue() must not exceed MaxValue().
  void SetMinValue(int value) { minValue_ = value; }
  void SetMaxValue(int value) { maxValue_ = value; }

  // The text as a number, read as the settings file reads its integers
  // (ParseInteger: decimal, or hexadecimal after "$", "x", "X", "0x" or
  // "0X"). Text that does not parse reads as MinValue(). Not clamped.
  int Value() const;
  // Shows the value clamped to MinValue()..MaxValue().
  void SetValue(int value);
  // What focus leaving the field does: a value out of bounds is written back
  // clamped; text that does not parse stays.
  void ClampText();

  QLineEdit* Editor() const { return editor_; }
  QToolButton* UpButton() const { return upButton_; }
  QToolButton* DownButton() const { return downButton_; }

  // A held arrow button steps after `first`, then every `next`.
  void SetRepeatDelays(std::chrono::milliseconds first, std::chrono::milliseconds next);
  // Sounds when a typed character is refused; QApplication::beep by default.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Step(int delta);
  bool RefuseTyped(const QString& text);

  QLineEdit* editor_ = nullptr;
  QToolButton* upButton_ = nullptr;
  QToolButton* downButton_ = nullptr;
  int minValue_ = 0;
  int maxValue_ = 100;
  std::function<void()> beep_;
};

}  // namespace tovinex
