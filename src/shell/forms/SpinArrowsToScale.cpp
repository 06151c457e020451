#include <QPainter>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "SpinArrows.h"

namespace tovinex {
namespace {

// The Windows style draws its arrows as a few lines of fixed length, dots on
// a button grown for 150 % or 200 %. This one draws a triangle of the
// proportions the style's has on a button at 96 dots per inch.
class ArrowToScaleStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_IndicatorArrowUp && element != PE_IndicatorArrowDown) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    constexpr qreal kWidthOfButton = 7.0 / 17.0;
    constexpr qreal kWidthOfHeight = 7.0 / 13.0 * 1.5;
    // In proportion to the whole button, not to the part inside its frame,
    // which a thicker frame at a larger scale takes more of.
    const QRectF button = widget ? QRectF(widget->rect()) : QRectF(option->rect);
    const QRectF box = option->rect;
    const qreal width = std::min(button.width() * kWidthOfButton, button.height() * kWidthOfHeight);
    const qreal height = width / 2;
    QPointF centre = box.center();
    if (option->state & State_Sunken)
      centre += QPointF(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                        pixelMetric(PM_ButtonShiftVertical, option, widget));
    const qreal tip = element == PE_IndicatorArrowUp ? -height / 2 : height / 2;
    const QPolygonF arrow{QPointF(centre.x() - width / 2, centre.y() - tip),
                          QPointF(centre.x() + width / 2, centre.y() - tip),
                          QPointF(centre.x(), centre.y() + tip)};
    const QPalette::ColorGroup group = option->state & State_Enabled ? QPalette::Active : QPalette::Disabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option->palette.color(group, QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
  }
};

}  // namespace

void DrawArrowToScale(QToolButton& button) {
  auto* style = new ArrowToScaleStyle;
  style->setParent(&button);
  button.setStyle(style);
}

}  // namespace tovinex
