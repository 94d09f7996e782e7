#pragma once

#include "Engine/AVEditor/Media/QMAVAudioSource.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVMediaInfo.h"
#include "Engine/AVEditor/QMAVPlaybackProgram.h"

#include <QString>

#include <functional>
#include <memory>

/**
 * @brief One media file played on its own (the libraries' preview): its
 * pictures fitted in black, its sound at its own level.
 *
 * make() probes the file on the caller's thread and answers null for a file
 * that is missing, unreadable, a still picture or without pictures and sound;
 * the decoders open on the render and sound threads at first use. A file that
 * breaks while it plays shows black and is silent.
 */
class QMAVMediaFileProgram : public QMAVPlaybackProgram
{
public:
    static std::shared_ptr<QMAVMediaFileProgram> make(const QString &path);

    const QMAVMediaInfo &info() const { return m_info; }

    double durationSeconds() const override;
    QImage picture(double seconds, QSize size) override;
    QImage nearPicture(double seconds, QSize size, double decodeSeconds, bool *exact) override;
    QImage stillPicture(double seconds, QSize size) override;
    bool settle() override;
    void setInterruptFlag(const std::atomic_bool *flag) override;
    void seekSound(double seconds) override;
    void readSound(float *out, int frames) override;

private:
    QMAVMediaFileProgram(const QString &path, const QMAVMediaInfo &info);
    /** The exact picture, asked for as a @p still (QMAVFrameSource::setStillRequests) or not. */
    QImage exactPicture(double seconds, QSize size, bool still);
    /** The file's picture fitted in black at @p size, @p fetch giving it at the fitted size. */
    QImage fittedPicture(QSize size, const std::function<QMAVVideoFramePtr(QSize fitted)> &fetch);

    QString m_path;
    QMAVMediaInfo m_info;
    std::unique_ptr<QMAVFrameSource> m_frames;   ///< render thread
    const std::atomic_bool *m_interrupt = nullptr;
    std::unique_ptr<QMAVAudioSource> m_sound;    ///< sound thread
};
