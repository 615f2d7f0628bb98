/*
 * Provides the tool's services through Qt. Captions and the session locker are made on first use,
 * after the GUI application exists. Sound detection, picture reading and PNG writing go straight
 * through Qt's MIME database and image codecs.
 */
#include "shells/qt/tools/QtToolServices.h"

#include "shells/qt/tools/GuiApplication.h"
#include "shells/qt/tools/QtImages.h"

#include <QImage>
#include <QMimeDatabase>

const platform::CaptionRenderer& TQtToolServices::Captions()
{
    if (!captions_) {
        EnsureGuiApplication();
        captions_.emplace();
    }
    return *captions_;
}

platform::SessionLocker& TQtToolServices::SessionLocker()
{
    if (!locker_) {
        // The bus connections are made through the application's event dispatcher.
        EnsureGuiApplication();
        locker_.emplace();
    }
    return *locker_;
}

bool TQtToolServices::HoldsSound(const std::string& file)
{
    // The type is matched by content alone, so the extension does not decide; a type that only
    // inherits from an audio type still counts through its ancestors.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file), QMimeDatabase::MatchContent);
    if (type.name().startsWith("audio/"))
        return true;
    for (const QString& ancestor : type.allAncestors()) {
        if (ancestor.startsWith("audio/"))
            return true;
    }
    return false;
}

std::optional<gfx::Bitmap> TQtToolServices::ReadPicture(const std::string& path)
{
    QImage image;
    // A missing or undecodable file yields nothing, not an empty bitmap.
    if (!image.load(QString::fromStdString(path)))
        return std::nullopt;
    return BitmapFromImage(image);
}

bool TQtToolServices::WritePng(const std::string& path, const gfx::Bitmap& bitmap)
{
    return ImageFromBitmap(bitmap).save(QString::fromStdString(path), "PNG");
}
