#include "platform/qt/VeskoscreenWidget.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

namespace {

// Converting the repainted area is one of the larger costs of a transition frame on a large
// screen. Where the processor has AVX2 the compiler turns this loop into vector shuffles, about
// twice as fast; the build targets processors without it, so GCC builds both versions and the
// loader picks the one the processor can run.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void ConvertRow(const uint8_t* __restrict from, uint32_t* __restrict to, int count)
{
    for (int x = 0; x < count; ++x, from += gfx::Bitmap::kBytesPerPixel)
        to[x] = 0xFF000000u | (uint32_t{from[2]} << 16) | (uint32_t{from[1]} << 8) | from[0];
}

} // namespace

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

gfx::Rect VeskoscreenWidget::PaintArea() const
{
    const qreal ratio = devicePixelRatioF();
    const QRect area = paintRegion_.boundingRect();
    const QRect physical = QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio)
                               .toAlignedRect();
    return {physical.left(), physical.top(), physical.right() + 1, physical.bottom() + 1};
}

// Qt's own conversion from three-byte pixels is a slow general path; converting here, row by row,
// leaves Qt a 32-bit image that it draws without conversion.
void VeskoscreenWidget::ConvertToScreenImage(const gfx::Bitmap& buffer, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        ConvertRow(buffer.Row(y) + area.left() * gfx::Bitmap::kBytesPerPixel,
                   reinterpret_cast<uint32_t*>(screenImage_.scanLine(y)) + area.left(), area.width());
    }
}

void VeskoscreenWidget::DrawOnCanvas(const gfx::Bitmap& buffer, gfx::Point at)
{
    if (painter_ == nullptr || buffer.IsEmpty())
        return;
    if (screenImage_.size() != QSize(buffer.Width(), buffer.Height()))
        screenImage_ = QImage(buffer.Width(), buffer.Height(), QImage::Format_RGB32);
    const qreal ratio = devicePixelRatioF();
    const QRect bufferRect(0, 0, buffer.Width(), buffer.Height());
    for (const QRect& area : paintRegion_) {
        const QRectF source(area.x() * ratio - at.x, area.y() * ratio - at.y, area.width() * ratio,
                            area.height() * ratio);
        ConvertToScreenImage(buffer, source.toAlignedRect().intersected(bufferRect));
        painter_->drawImage(QRectF(area), screenImage_, source);
    }
}

} // namespace platform
