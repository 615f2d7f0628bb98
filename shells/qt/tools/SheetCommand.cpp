/*
 * Draws a contact sheet that shows every style at one progress value, and saves it as a PNG file.
 * RunSheetCommand checks the options, then DrawSheet builds two contrasting cell-sized pictures,
 * renders each style between them with DrawOneFrame, and lays the results out in a labelled grid
 * of kSheetColumns columns. The Qt GUI application has to exist before any painting or font use.
 */
#include "shells/qt/tools/SheetCommand.h"

#include "effects/ComposeFrame.h"
#include "effects/StyleNumbers.h"
#include "platform/gfx/Random.h"
#include "shells/qt/tools/GuiApplication.h"
#include "shells/qt/tools/QtImages.h"
#include "tools/Arguments.h"
#include "tools/FrameCommands.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iostream>
#include <optional>

namespace {

constexpr int kSheetColumns = 12;
constexpr int kLabelHeight = 18;
constexpr int kCellGap = 4;

int SheetUsage()
{
    std::cerr << "usage: imagesaver-tool sheet --progress P --out SHEET.png [--size WxH]\n"
                 "  P 0..100; WxH is the size of each frame on the sheet (default 160x120)\n";
    // Exit code 2 means the arguments were bad. RunSheetCommand returns it directly after printing
    // this usage text.
    return 2;
}

// "WxH" with both sides from 1 to 4096.
std::optional<QSize> ParseSize(const std::string& text)
{
    const auto size = ParseWidthByHeight(text, 4096);
    if (!size)
        return std::nullopt;
    return QSize(size->first, size->second);
}

// A dark blue field with a light grid and a diagonal from the top-left corner.
QImage OldSheetPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(16, 32, 96));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(90, 120, 200), 1));
    for (int i = 1; i < 8; ++i) {
        // Integer division spaces the seven lines evenly. For a 160-pixel width they fall at x =
        // 20, 40, …, 140.
        painter.drawLine(size.width() * i / 8, 0, size.width() * i / 8, size.height());
        painter.drawLine(0, size.height() * i / 8, size.width(), size.height() * i / 8);
    }
    painter.setPen(QPen(QColor(240, 220, 60), 3));
    painter.drawLine(0, 0, size.width(), size.height());
    return image;
}

// A bright orange field with a big green disc in the top-left quarter, a dark arrow pointing
// right and the word "NEW", so the direction of a move and any mirroring can be seen.
QImage NewSheetPicture(QSize size)
{
    const double w = size.width();
    const double h = size.height();
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(255, 150, 30));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 150, 60));
    painter.drawEllipse(QRectF(w * 0.05, h * 0.05, w * 0.4, h * 0.4));
    QPainterPath arrow;
    arrow.moveTo(w * 0.15, h * 0.62);
    arrow.lineTo(w * 0.6, h * 0.62);
    arrow.lineTo(w * 0.6, h * 0.5);
    arrow.lineTo(w * 0.9, h * 0.7);
    arrow.lineTo(w * 0.6, h * 0.9);
    arrow.lineTo(w * 0.6, h * 0.78);
    arrow.lineTo(w * 0.15, h * 0.78);
    arrow.closeSubpath();
    painter.setBrush(QColor(60, 20, 10));
    painter.drawPath(arrow);
    QFont font = painter.font();
    font.setBold(true);
    // The text scales with the frame but never gets smaller than 8 pixels. A height of 120 gives
    // 24 pixels; a height of 30 gives 8.
    font.setPixelSize(std::max(8, size.height() / 5));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(w * 0.5, h * 0.05, w * 0.45, h * 0.35), Qt::AlignCenter, "NEW");
    return image;
}

QImage DrawSheet(int progress, QSize cell)
{
    const gfx::Bitmap oldFrame = BitmapFromImage(OldSheetPicture(cell));
    const gfx::Bitmap newFrame = BitmapFromImage(NewSheetPicture(cell));
    // This rounds the style count up to whole rows, so the last row may be only partly filled. For
    // example, a kLastStyle of 25 gives (25 + 11) / 12 = 3 rows.
    const int rows = (kLastStyle + kSheetColumns - 1) / kSheetColumns;
    const int pitchX = cell.width() + kCellGap;
    // Each row stacks a label strip, the frame and a gap. For a 160x120 cell this gives pitchX 164
    // and pitchY 142, so the sheet is 12 × 164 + 4 = 1972 pixels wide.
    const int pitchY = cell.height() + kLabelHeight + kCellGap;
    QImage sheet(kSheetColumns * pitchX + kCellGap, rows * pitchY + kCellGap, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    // 13-pixel text leaves a little room inside the 18-pixel label strip.
    font.setPixelSize(kLabelHeight - 5);
    painter.setFont(font);
    // Random styles draw from the process-wide generator; a fixed seed makes the sheet repeatable.
    gfx::RandomSeed(1);
    for (int style = kFirstDrawnStyle; style <= kLastStyle; ++style) {
        // Styles are numbered from 1, so style 1 sits at column 0 of row 0 and style 13 starts row
        // 1. For a 160x120 cell, style 13 lands at left 4, top 146.
        const int left = kCellGap + (style - 1) % kSheetColumns * pitchX;
        const int top = kCellGap + (style - 1) / kSheetColumns * pitchY;
        const bool drawn = HasBuiltInDrawing(style);
        painter.setPen(Qt::black);
        painter.drawText(QRect(left, top, cell.width(), kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(style) + (drawn ? "" : "  (none)"));
        const QRect picture(QPoint(left, top + kLabelHeight), cell);
        if (drawn)
            painter.drawImage(picture.topLeft(),
                              ImageFromBitmap(DrawOneFrame(style, progress, 4, oldFrame, newFrame)));
        else
            painter.fillRect(picture, QColor(235, 235, 235));
    }
    return sheet;
}

} // namespace

int RunSheetCommand(std::span<const std::string> args)
{
    const auto options = ParseOptions(args, {"--progress", "--out", "--size"});
    if (!options || !options->contains("--progress") || !options->contains("--out"))
        return SheetUsage();
    const auto progress = ParseNumber(options->at("--progress"), 0, 100);
    const auto cell = options->contains("--size") ? ParseSize(options->at("--size")) : QSize(160, 120);
    if (!progress || !cell)
        return SheetUsage();

    // QFont and QPainter need the GUI application, so it is made before DrawSheet runs.
    EnsureGuiApplication();
    const std::string& out = options->at("--out");
    if (!DrawSheet(*progress, *cell).save(QString::fromStdString(out), "PNG")) {
        std::cerr << "imagesaver-tool sheet: " << out << ": cannot write the file\n";
        return 1;
    }
    return 0;
}
