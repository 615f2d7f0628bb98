#include "shells/qt/platform/QtCaptionRenderer.h"

#include "platform/gfx/MulDiv.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr int32_t kDefaultDotsPerInch = 96;

int32_t ScreenDotsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? static_cast<int32_t>(std::lround(screen->logicalDotsPerInch()))
                             : kDefaultDotsPerInch;
}

// A caption is always one line: line breaks are shown as spaces.
QString OneLine(std::string_view text)
{
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r')
            c = u' ';
    return line;
}

QString AvailableFamily(const std::string& face)
{
    const QString family = QString::fromStdString(face);
    return QFontDatabase::hasFamily(family)
               ? family
               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QtCaptionRenderer::QtCaptionRenderer() : dotsPerInch_(ScreenDotsPerInch()) {}

QFont QtCaptionRenderer::ToQFont(const Font& font) const
{
    QFont result(AvailableFamily(font.face));
    // The size counts points of the character height, as in the settings dialog's font picker.
    result.setPixelSize(std::max(1, gfx::MulDiv(font.size, dotsPerInch_, 72)));
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

TextExtent QtCaptionRenderer::Measure(std::string_view text, const Font& font) const
{
    const QFontMetrics metrics(ToQFont(font));
    return {metrics.horizontalAdvance(OneLine(text)), metrics.height()};
}

void QtCaptionRenderer::Draw(gfx::Bitmap& target, gfx::Point at, std::string_view text,
                             const Font& font) const
{
    if (target.IsEmpty())
        return;
    // Qt paints straight into the bitmap's own buffer: same byte order, same row padding.
    QImage canvas(target.Data(), target.Width(), target.Height(), target.Stride(),
                  QImage::Format_BGR888);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(ToQFont(font));
    painter.setPen(QColor(gfx::RedOf(font.color), gfx::GreenOf(font.color), gfx::BlueOf(font.color)));
    // Qt places text by its baseline; the caption's point is the line's top-left corner.
    painter.drawText(QPoint(at.x, at.y + painter.fontMetrics().ascent()), OneLine(text));
}

} // namespace platform
