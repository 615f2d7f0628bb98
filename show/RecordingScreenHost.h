#pragma once

#include "platform/gfx/Raster.h"
#include "show/ScreenHost.h"
#include "show/Veskoscreen.h"

#include <vector>

// A parent window for tests: records what the component invalidates and how often it asks for
// a synchronous repaint, and keeps what the component paints in `Screen`, a bitmap of the
// client size.
class TRecordingScreenHost final : public TScreenHost {
public:
    TRecordingScreenHost(int32_t clientWidth, int32_t clientHeight)
        : Client{0, 0, clientWidth, clientHeight}, Screen(clientWidth, clientHeight)
    {
    }

    // Makes this the component's parent; Update then repaints it unless PaintOnUpdate is off.
    void Attach(TCustomVeskoscreen& component)
    {
        component_ = &component;
        component.SetParent(this);
    }
    void Paint()
    {
        if (component_ != nullptr)
            component_->PaintMessage();
    }

    [[nodiscard]] gfx::Rect ClientRect() const override { return Client; }
    void InvalidateRect(const gfx::Rect& area) override { Invalidated.push_back(area); }
    // Every paint here repaints the whole client area.
    [[nodiscard]] gfx::Rect PaintArea() const override { return Client; }
    void Update() override
    {
        ++UpdateCount;
        if (PaintOnUpdate)
            Paint();
    }
    void DrawOnCanvas(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at) override
    {
        ++PaintCount;
        gfx::CopyScaled(Screen, {at.x, at.y, at.x + part.Width(), at.y + part.Height()}, image, part);
    }

    gfx::Rect Client;
    gfx::Bitmap Screen;
    bool PaintOnUpdate = true;
    std::vector<gfx::Rect> Invalidated;
    int UpdateCount = 0;
    int PaintCount = 0;

private:
    TCustomVeskoscreen* component_ = nullptr;
};
