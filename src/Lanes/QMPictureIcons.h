#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

/**
 * @brief The icons of picture clips: each picture's library cover, else the
 * picture itself read at a small size, read once per file off the main thread
 * and shared by every clip of that file.
 *
 * icon() answers a picture already read at once; otherwise it starts one read
 * for the file (whichever clip asks first) and calls @p ready on the main
 * thread when the picture is there, for each asking @p receiver still alive.
 * The last kLimit pictures asked for are kept. Main thread.
 */
class QMPictureIcons
{
public:
    static constexpr int kLimit = 128;
    /** @brief The longest side a picture read from its own file is scaled to fill. */
    static constexpr int kSide = 240;

    using Ready = std::function<void(const QImage &icon)>;

    /** @brief The icon of the picture at @p path, or a null image and @p ready later. */
    static QImage icon(const QString &path, QObject *receiver, Ready ready);
    /** @brief Reads the icon of @p path now, on the calling thread (any thread). */
    static QImage read(const QString &path, const QString &coverPath);
    /** @brief Forgets every picture kept (tests). */
    static void clear();
};
