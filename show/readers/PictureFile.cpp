/*
 * Opens a picture file for binary reading through the C library, throwing platform::TPictureError
 * with the path when opening fails.
 */
#include "show/readers/PictureFile.h"

#include "platform/PictureLoader.h"

TPictureFile OpenPictureFile(const std::filesystem::path& path)
{
#ifdef _WIN32
    TPictureFile file(_wfopen(path.c_str(), L"rb"));
#else
    TPictureFile file(std::fopen(path.c_str(), "rb"));
#endif
    if (!file)
        throw platform::TPictureError("cannot open " + path.string());
    return file;
}
