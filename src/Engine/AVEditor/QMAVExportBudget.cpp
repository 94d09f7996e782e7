/*
 * Derives decoder threads, converters and the pictures held ahead of the encoder from the
 * processor count and the picture size. forThisMachine() feeds choose() the affinity count.
 */
#include "Engine/AVEditor/QMAVExportBudget.h"

#include <QThread>

#include <algorithm>

QMAVExportBudget QMAVExportBudget::choose(int processors, QSize size)
{
    QMAVExportBudget budget;
    const int p = std::max(1, processors);
    budget.decoderThreads = p == 1 ? 1 : std::clamp(p / 2, 2, kMostDecoderThreads);
    budget.converters = std::clamp(p / 4, 1, kMostConverters);
    budget.encoderThreads = 0;
    const qint64 bytes = qint64(std::max(1, size.width())) * std::max(1, size.height()) * 4;
    const qint64 fit = kPicturesAheadBytes / bytes;
    // E.g. 3840x2160 takes 33,177,600 bytes, 64 MiB fits 2, and with one converter the clamp to
    // [2, 3] gives 2.
    budget.picturesAhead = int(std::clamp<qint64>(fit, budget.converters + 1, budget.converters + 2));
    return budget;
}

QMAVExportBudget QMAVExportBudget::forThisMachine(QSize size)
{
    // Qt counts the processors of the thread's affinity, as FFmpeg and libx264 do.
    return choose(QThread::idealThreadCount(), size);
}
