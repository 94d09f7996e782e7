#pragma once

#include "Engine/AVEditor/Media/QMAVMediaInfo.h"

#include <QSizeF>
#include <QString>

/**
 * @brief The display texts of media-library records, made once at import
 * from what the media probe read. Numbers are written in the C locale.
 * Stateless; any thread.
 */
class QMMediaTexts
{
public:
    QMMediaTexts() = delete;

    /** @brief "HH:MM:SS". */
    static QString duration(double seconds);
    /** @brief "%d x %d", width first, each side cut to a whole number. */
    static QString videoPixFrame(QSize naturalSize);
    /** @brief "%.0f fps". */
    static QString videoFps(double framesPerSecond);
    /** @brief "%.0f kbps" of @p bitsPerSecond / 1000. */
    static QString bitRate(qint64 bitsPerSecond);
    /**
     * @brief The four-character format id of the first audio stream with every
     * "." removed ("aac " keeps its blank, ".mp3" gives "mp3"); the codec name
     * when the stream has no such id.
     */
    static QString audioFormat(const QMAVMediaInfo &info);
    /** @brief "%.0f HZ". */
    static QString audioHz(int sampleRate);
    /** @brief "%d Channels". */
    static QString audioChannel(int channels);
    /** @brief "%.0fx%.0f", width first, no blanks. */
    static QString imagePix(QSizeF size);
};
