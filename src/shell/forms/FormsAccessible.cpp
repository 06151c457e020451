#include "FormsAccessible.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <optional>
#include <utility>

#include "SpinEdit.h"
#include "Unit2.h"

namespace tovinex {
namespace {

// The label whose buddy the field is; it names the field's editor.
QLabel* FieldLabel(const SpinEdit* field) {
  if (!field->parentWidget()) return nullptr;
  for (QObject* child : field->parentWidget()->children()) {
    auto* label = qobject_cast<QLabel*>(child);
    if (label && label->buddy() == field) return label;
  }
  return nullptr;
}

// The field itself only lays out its editor and arrows. Named and focusable
// (as its focus proxy makes it), it would be read as a control of its own
// around the spin button; unnamed and unfocusable, a screen reader passes
// over it as the layout it is.
class AccessibleFieldLayout : public QAccessibleWidget {
 public:
  explicit AccessibleFieldLayout(SpinEdit* field) : QAccessibleWidget(field, QAccessible::Client) {}

  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Name ? QString() : QAccessibleWidget::text(type);
  }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return QAccessibleWidget::relations(match & ~QAccessible::Label);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = state.focused = false;
    return state;
  }
};

class AccessibleSpinEditor : public QAccessibleWidget,
                             public QAccessibleValueInterface,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
 public:
  AccessibleSpinEditor(QLineEdit* editor, SpinEdit* field)
      : QAccessibleWidget(editor, QAccessible::SpinBox), field_(field) {
    QObject::connect(editor, &QLineEdit::textChanged, editor, [editor, field] {
      QAccessibleValueChangeEvent event(editor, field->Value());
      QAccessible::updateAccessibility(&event);
    });
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    switch (type) {
      case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
      case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
      case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
      default:
        return QAccessibleWidget::interface_cast(type);
    }
  }

  // The label is the field's buddy, not the line edit's, so the name and
  // the label relation are taken from it here.
  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) return Editor()->text();
    if (type == QAccessible::Name && Editor()->accessibleName().isEmpty()) {
      const QLabel* label = FieldLabel(field_);
      return label ? label->text() : QString();
    }
    return QAccessibleWidget::text(type);
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto found = QAccessibleWidget::relations(match);
    QLabel* label = FieldLabel(field_);
    if ((match & QAccessible::Label) && label)
      found.append({QAccessible::queryAccessibleInterface(label), QAccessible::Label});
    return found;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.selectableText = true;
    return state;
  }

  // The value is what OK would apply: the text read as a number, not clamped.
  QVariant currentValue() const override { return field_->Value(); }
  void setCurrentValue(const QVariant& value) override { field_->SetValue(value.toInt()); }
  QVariant maximumValue() const override { return field_->MaxValue(); }
  QVariant minimumValue() const override { return field_->MinValue(); }
  QVariant minimumStepSize() const override { return 1; }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Editor()->hasSelectedText()) return;
    *startOffset = Editor()->selectionStart();
    *endOffset = Editor()->selectionEnd();
  }
  int selectionCount() const override { return Editor()->hasSelectedText() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) Editor()->deselect();
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    const auto range = Range(startOffset, endOffset);
    if (selectionIndex == 0 && range) Editor()->setSelection(range->first, range->second - range->first);
  }
  int cursorPosition() const override { return Editor()->cursorPosition(); }
  void setCursorPosition(int position) override { Editor()->setCursorPosition(position); }
  QString text(int startOffset, int endOffset) const override {
    const auto range = Range(startOffset, endOffset);
    return range ? Editor()->text().mid(range->first, range->second - range->first) : QString();
  }
  int characterCount() const override { return static_cast<int>(Editor()->text().size()); }
  // Measured from the cursor, whose rectangle the line edit centres on it,
  // so that scrolling and alignment are accounted for.
  QRect characterRect(int offset) const override {
    const QString character = text(offset, offset + 1);
    if (character.isEmpty()) return {};
    const QFontMetrics metrics = Editor()->fontMetrics();
    const QString shown = Editor()->text();
    const QRect cursor = Editor()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int x = cursor.left() + cursor.width() / 2 + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(Editor()->cursorPosition()));
    return {Editor()->mapToGlobal(QPoint(x, cursor.top())),
            QSize(metrics.horizontalAdvance(character), metrics.height())};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Editor()->cursorPositionAt(Editor()->mapFromGlobal(point));
  }
  void scrollToSubstring(int /*startIndex*/, int endIndex) override { Editor()->setCursorPosition(endIndex); }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

  void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    const auto range = Range(startOffset, endOffset);
    if (range) Editor()->setText(Editor()->text().replace(range->first, range->second - range->first, text));
  }

 private:
  // The offsets as the accessibility bus passes them: -1 stands for the end
  // of the text, an end past it is cut to it, and a range that starts before
  // the text, past its end or ends before it starts is refused.
  std::optional<std::pair<int, int>> Range(int start, int end) const {
    const int length = characterCount();
    if (start == -1) start = length;
    if (end == -1) end = length;
    if (start < 0 || start > length || end < start) return std::nullopt;
    return std::pair(start, std::min(end, length));
  }

  QLineEdit* Editor() const { return static_cast<QLineEdit*>(widget()); }

  SpinEdit* field_;
};

// The field's only line edit is its editor. Asked while the field is still
// being built, so it reads nothing of the field but its type.
QAccessibleInterface* FormsFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("QLineEdit")) {
    auto* field = qobject_cast<SpinEdit*>(object->parent());
    return field ? new AccessibleSpinEditor(static_cast<QLineEdit*>(object), field) : nullptr;
  }
  if (className == QLatin1String(SpinEdit::staticMetaObject.className()))
    return new AccessibleFieldLayout(static_cast<SpinEdit*>(object));
  if (className == QLatin1String(TForm2::staticMetaObject.className()))
    return new QAccessibleWidget(static_cast<TForm2*>(object), QAccessible::Dialog);
  return nullptr;
}

}  // namespace

void InstallFormsAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&FormsFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace tovinex
