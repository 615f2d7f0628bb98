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

gfx::Rect VeskoscreenWidget::ClientRect() const { return {0, 0, width(), height()}; }

void VeskoscreenWidget::InvalidateRect(const gfx::Rect& area)
{
    const QRect rect(area.left, area.top, area.Width(), area.Height());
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
    const QPoint origin(at.x, at.y);
    for (const QRect& area : paintRegion_)
        painter_->drawImage(area.topLeft(), image, area.translated(-origin));
}

} // namespace platform
