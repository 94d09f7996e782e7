/*
 * Plays one media file on its own. make checks the path, probes the file and refuses stills, files
 * without pictures and sound, and files without a positive duration. The picture decoder
 * (QMAVFrameSource) opens on the first picture request, and the sound decoder (QMAVAudioSource) on
 * the first seek or read. Every picture is the frame fitted, proportions kept, and centred on
 * black at the requested size. The interrupt flag is stored and handed to the frame source whether
 * that source exists yet or not.
 */
#include "Engine/AVEditor/QMAVMediaFileProgram.h"

#include "Engine/AVEditor/Media/QMAVProbeCache.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

std::shared_ptr<QMAVMediaFileProgram> QMAVMediaFileProgram::make(const QString &path)
{
    const QFileInfo file(path);
    // The path must be non-empty, absolute and name a regular file before it is probed.
    if (path.isEmpty() || !file.isAbsolute() || !file.isFile())
        return {};
    const QMAVMediaInfo info = QMAVProbeCache::shared().probe(path);
    // Writing !(duration > 0) also refuses a NaN duration.
    if (!info.valid || info.isStill || (!info.hasVideo && !info.hasAudio) || !(info.durationSeconds > 0.0))
        return {};
    // The constructor is private, so make allocates with new rather than std::make_shared.
    return std::shared_ptr<QMAVMediaFileProgram>(new QMAVMediaFileProgram(path, info));
}

QMAVMediaFileProgram::QMAVMediaFileProgram(const QString &path, const QMAVMediaInfo &info)
    : m_path(path)
    , m_info(info)
{
}

double QMAVMediaFileProgram::durationSeconds() const
{
    return m_info.durationSeconds;
}

QImage QMAVMediaFileProgram::picture(double seconds, QSize size)
{
    return exactPicture(seconds, size, false);
}

QImage QMAVMediaFileProgram::stillPicture(double seconds, QSize size)
{
    return exactPicture(seconds, size, true);
}

QImage QMAVMediaFileProgram::exactPicture(double seconds, QSize size, bool still)
{
    // exactPicture and nearPicture share fittedPicture and differ only in how the frame is
    // fetched.
    return fittedPicture(size, [this, seconds, still](QSize fitted) {
        // Set on every call because the same frame source serves both still and moving requests.
        m_frames->setStillRequests(still);
        return m_frames->frameAtTime(seconds, fitted, QImage::Format_RGB32);
    });
}

bool QMAVMediaFileProgram::settle()
{
    // With no frame source yet there is nothing pending, so it counts as settled.
    return !m_frames || m_frames->settle();
}

QImage QMAVMediaFileProgram::nearPicture(double seconds, QSize size, double decodeSeconds, bool *exact)
{
    // Cleared first, so the early black returns in fittedPicture report a picture that is not
    // exact.
    if (exact)
        *exact = false;
    return fittedPicture(size, [this, seconds, decodeSeconds, exact](QSize fitted) {
        return m_frames->nearFrameAtTime(seconds, fitted, QImage::Format_RGB32, decodeSeconds, exact);
    });
}

void QMAVMediaFileProgram::setInterruptFlag(const std::atomic_bool *flag)
{
    // Kept so a frame source created later also gets the flag.
    m_interrupt = flag;
    if (m_frames)
        m_frames->setAbortFlag(flag);
}

QImage QMAVMediaFileProgram::fittedPicture(QSize size, const std::function<QMAVVideoFramePtr(QSize)> &fetch)
{
    // The output always has the requested size and starts black; every early return hands it back
    // as it is.
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    if (!m_info.hasVideo || size.isEmpty())
        return out;
    if (!m_frames) {
        m_frames = std::make_unique<QMAVFrameSource>(m_path);
        // The abort flag is set before open, so the open itself can be cut off.
        m_frames->setDecoderThreadCount(2);
        m_frames->setAbortFlag(m_interrupt);
        if (!m_frames->open()) {
            // Cut off while it opened: opened again next time.
            if (m_interrupt && m_interrupt->load())
                m_frames.reset();
            return out;
        }
    }
    if (!m_frames->isValid())
        return out;
    // The upright picture fitted inside the output, proportions kept.
    QSizeF upright = m_info.naturalSize;
    // A quarter turn swaps the sides, so 1920×1080 rotated 90 degrees is treated as 1080×1920.
    if (m_info.rotationDegrees == 90 || m_info.rotationDegrees == 270)
        upright.transpose();
    // An unknown natural size makes the picture fill the output.
    if (upright.isEmpty())
        upright = size;
    // For example, 1080×1920 fitted into 1280×720 gives 405×720. expandedTo keeps each side at
    // least 1.
    const QSize fitted = upright.scaled(size, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QMAVVideoFramePtr frame = fetch(fitted);
    if (!frame || frame->image.isNull())
        return out;
    QPainter painter(&out);
    // Centred using integer halves: (1280 − 405) / 2 = 437, so this picture is drawn at (437, 0).
    painter.drawImage(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
                      frame->image);
    return out;
}

void QMAVMediaFileProgram::seekSound(double seconds)
{
    if (!m_info.hasAudio)
        return;
    if (!m_sound)
        m_sound = std::make_unique<QMAVAudioSource>(m_path);
    m_sound->seek(seconds);
}

void QMAVMediaFileProgram::readSound(float *out, int frames)
{
    // A count of zero or less clears no bytes, because std::max turns it into 0.
    if (!m_info.hasAudio || frames <= 0) {
        std::memset(out, 0, sizeof(float) * size_t(std::max(frames, 0)) * QMAVAudioSource::kChannels);
        return;
    }
    // Cleared before reading, so whatever read leaves untouched plays as silence.
    std::memset(out, 0, sizeof(float) * size_t(frames) * QMAVAudioSource::kChannels);
    if (!m_sound)
        m_sound = std::make_unique<QMAVAudioSource>(m_path);
    m_sound->read(out, frames);
}
