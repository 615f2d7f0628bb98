#include "shells/qt/platform/VeskoscreenWidget.h"

#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

void ConvertPixels(const uint8_t* __restrict from, uint32_t* __restrict to, int count)
{
    for (int x = 0; x < count; ++x, from += gfx::Bitmap::kBytesPerPixel)
        to[x] = 0xFF000000u | (uint32_t{from[2]} << 16) | (uint32_t{from[1]} << 8) | from[0];
}

// Converting the repainted area is one of the larger costs of a transition frame on a large
// screen, and compilers vectorise the plain loop poorly: one byte shuffle turns four three-byte
// pixels into four 32-bit ones, about as fast as copying them. The build targets processors
// that may lack the shuffle, so the processor is asked once and the plain loop serves without it.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("ssse3"))) void ConvertRowByShuffles(const uint8_t* __restrict from, uint32_t* __restrict to,
                                                           int count)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    constexpr int kPixelsPerShuffle = 4;
    // Each load reads 16 bytes for the 12 it converts: the last loads are left to the plain loop
    // so that none reads past the row.
    constexpr int kPixelsLoaded = 6;
    int x = 0;
    for (; x + kPixelsLoaded <= count; x += kPixelsPerShuffle) {
        const __m128i pixels =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * gfx::Bitmap::kBytesPerPixel));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_shuffle_epi8(pixels, spread), opaque));
    }
    ConvertPixels(from + x * gfx::Bitmap::kBytesPerPixel, to + x, count - x);
}

void ConvertRow(const uint8_t* from, uint32_t* to, int count)
{
    static const bool canShuffle = __builtin_cpu_supports("ssse3");
    if (canShuffle)
        ConvertRowByShuffles(from, to, count);
    else
        ConvertPixels(from, to, count);
}
#else
void ConvertRow(const uint8_t* from, uint32_t* to, int count) { ConvertPixels(from, to, count); }
#endif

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
void VeskoscreenWidget::ConvertToScreenImage(const gfx::Bitmap& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        ConvertRow(image.Row(y) + area.left() * gfx::Bitmap::kBytesPerPixel,
                   reinterpret_cast<uint32_t*>(screenImage_.scanLine(y)) + area.left(), area.width());
    }
}

void VeskoscreenWidget::DrawOnCanvas(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at)
{
    if (painter_ == nullptr || image.IsEmpty() || part.IsEmpty())
        return;
    if (!ConvertOntoSurface(image, part, at))
        ConvertAndDraw(image, part, at);
}

// Qt paints a widget onto the window's surface, on most platforms a 32-bit image in memory. When
// it is one, and the painter maps the widget onto it by a whole-pixel shift at the screen's
// scale, the component's pixels are converted straight into it: a transition step then costs
// its drawing and this one conversion, without a second copy by the painter.
bool VeskoscreenWidget::ConvertOntoSurface(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at)
{
    QPaintEngine* engine = painter_->paintEngine();
    QPaintDevice* device = engine == nullptr ? nullptr : engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return false;
    auto& surface = *static_cast<QImage*>(device);
    const QImage::Format format = surface.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform toDevice = painter_->deviceTransform();
    const qreal ratio = devicePixelRatioF();
    const QPoint shift(qRound(toDevice.dx()), qRound(toDevice.dy()));
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != ratio || toDevice.m22() != ratio ||
        QPointF(shift) != QPointF(toDevice.dx(), toDevice.dy()))
        return false;

    // Image pixel p lands on surface pixel p + imageToSurface.
    const QPoint imageToSurface = shift + QPoint(at.x - part.left, at.y - part.top);
    const QRect partOnSurface =
        QRect(part.left, part.top, part.Width(), part.Height()).translated(imageToSurface).intersected(surface.rect());
    QRegion painted = toDevice.map(paintRegion_);
    // Only what this paint may change: a sibling above the widget keeps its pixels.
    if (const QRegion clip = engine->systemClip(); !clip.isEmpty())
        painted &= clip;
    for (const QRect& area : painted & partOnSurface) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            ConvertRow(image.Row(y - imageToSurface.y()) +
                           (area.left() - imageToSurface.x()) * gfx::Bitmap::kBytesPerPixel,
                       reinterpret_cast<uint32_t*>(surface.scanLine(y)) + area.left(), area.width());
        }
    }
    return true;
}

void VeskoscreenWidget::ConvertAndDraw(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at)
{
    if (screenImage_.size() != QSize(image.Width(), image.Height()))
        screenImage_ = QImage(image.Width(), image.Height(), QImage::Format_RGB32);
    const qreal ratio = devicePixelRatioF();
    // Where `part` lands, in the widget's logical coordinates, and how a point there maps back
    // to the image's pixels.
    const QRectF target(at.x / ratio, at.y / ratio, part.Width() / ratio, part.Height() / ratio);
    const QPointF imageOffset(part.left - at.x, part.top - at.y);
    const QRect partRect(part.left, part.top, part.Width(), part.Height());
    for (const QRect& area : paintRegion_) {
        const QRectF shown = QRectF(area).intersected(target);
        if (shown.isEmpty())
            continue;
        const QRectF source(shown.topLeft() * ratio + imageOffset, shown.size() * ratio);
        ConvertToScreenImage(image, source.toAlignedRect().intersected(partRect));
        painter_->drawImage(shown, screenImage_, source);
    }
}

} // namespace platform
