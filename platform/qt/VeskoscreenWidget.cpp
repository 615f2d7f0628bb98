#include "platform/qt/VeskoscreenWidget.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

VeskoscreenWidget::VeskoscreenWidget(MainThread& mainThread, Clock& clock, TShowServices showServices,
                                     QWidget* parent)
    : QWidget(parent), screen_(std::make_unique<TVeskoscreen>(mainThread, clock, showServices))
{
    // The component paints every pixel of its area itself: nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    screen_->SetParent(this);
}

VeskoscreenWidget::~VeskoscreenWidget() = default;

void VeskoscreenWidget::paintEvent(QPaintEvent* event)
{
    pending_ -= event->region();
    QPainter painter(this);
    painter_ = &painter;
    paintRegion_ = event->region();
    screen_->PaintMessage();
    painter_ = nullptr;
}

void VeskoscreenWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    screen_->ParentResized();
}

void VeskoscreenWidget::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    screen_->MouseEnterMessage();
}

void VeskoscreenWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    screen_->MouseLeaveMessage();
}

// The component works in the screen's physical pixels, so pictures stay sharp on screens that Qt
// scales; the widget's own coordinates are logical ones.
gfx::Rect VeskoscreenWidget::ClientRect() const
{
    const qreal ratio = devicePixelRatioF();
    return {0, 0, qRound(width() * ratio), qRound(height() * ratio)};
}

void VeskoscreenWidget::InvalidateRect(const gfx::Rect& area)
{
    const qreal ratio = devicePixelRatioF();
    const QRect rect = QRectF(area.left / ratio, area.top / ratio, area.Width() / ratio, area.Height() / ratio)
                           .toAlignedRect();
    pending_ += rect;
    update(rect);
}

void VeskoscreenWidget::Update()
{
    if (!pending_.isEmpty())
        repaint(pending_);
}

void VeskoscreenWidget::DrawOnCanvas(const gfx::Bitmap& buffer, gfx::Point at)
{
    if (painter_ == nullptr || buffer.IsEmpty())
        return;
    // The buffer's rows are blue-green-red bytes padded to 4: Qt reads them in place. Only the
    // areas being repainted are converted to the screen's format.
    const QImage image(buffer.Data(), buffer.Width(), buffer.Height(), buffer.Stride(),
                       QImage::Format_BGR888);
    const qreal ratio = devicePixelRatioF();
    for (const QRect& area : paintRegion_) {
        const QRectF source(area.x() * ratio - at.x, area.y() * ratio - at.y, area.width() * ratio,
                            area.height() * ratio);
        painter_->drawImage(QRectF(area), image, source);
    }
}

} // namespace platform
