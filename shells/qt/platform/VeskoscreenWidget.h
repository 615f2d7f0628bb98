#pragma once

#include "show/ScreenHost.h"
#include "show/Veskoscreen.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>

class QPainter;

namespace platform {

// A widget that hosts one show component: it is the component's parent window. It paints the
// component's buffer, repaints invalidated areas at once when the component asks, and passes
// on resizes and the pointer entering or leaving.
class VeskoscreenWidget final : public QWidget, private TScreenHost {
public:
    VeskoscreenWidget(MainThread& mainThread, Clock& clock, TShowServices showServices, QWidget* parent = nullptr);
    ~VeskoscreenWidget() override;

    [[nodiscard]] TVeskoscreen& Screen() { return *screen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] gfx::Rect ClientRect() const override;
    void InvalidateRect(const gfx::Rect& area) override;
    void Update() override;
    [[nodiscard]] gfx::Rect PaintArea() const override;
    void DrawOnCanvas(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at) override;
    // Converts the painted area of `part` straight into the window's surface; false, having done
    // nothing, when the surface is not a 32-bit image the widget maps onto pixel for pixel.
    bool ConvertOntoSurface(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at);
    // Converts the painted area of `part` into screenImage_ and has the painter draw it.
    void ConvertAndDraw(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at);
    // Converts `area` (image pixels) of `image` into the same place of screenImage_.
    void ConvertToScreenImage(const gfx::Bitmap& image, const QRect& area);

    std::unique_ptr<TVeskoscreen> screen_;
    // What the component invalidated since the last paint, for its synchronous updates.
    QRegion pending_;
    // The painter and the area of the paint event in progress, for DrawOnCanvas.
    QPainter* painter_ = nullptr;
    QRegion paintRegion_;
    // The component's image in the screen's 32-bit format, converted area by area as painted.
    QImage screenImage_;
};

} // namespace platform
