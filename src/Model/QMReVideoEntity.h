#pragma once

#include "Model/QMResourceEntity.h"

#include <functional>

/**
 * @brief A media-library record of a video file (`fileType` 2).
 *
 * Its display texts describe the first video and the first audio stream; a
 * text whose stream is missing stays null.
 */
class QMReVideoEntity : public QMResourceEntity
{
public:
    using ProgressHandler = std::function<void(double)>;
    using CompletionHandler = std::function<void(bool)>;

    QMReVideoEntity();
    ~QMReVideoEntity() override;

    /**
     * @brief The record of the video file at @p fileUrl, read on the calling
     * thread: stream texts, duration, its thumbnail folder and its cover
     * (written in the background). @p completion, when given, is called once
     * with true on the main thread after this has returned; @p progress is
     * kept and never called.
     */
    static std::shared_ptr<QMReVideoEntity> initWithFileUrl_progress_completion(const QUrl &fileUrl,
                                                                                ProgressHandler progress,
                                                                                CompletionHandler completion);

    /** @brief Makes the thumbnail folder, then reports completion on the main thread by way of the thread pool. */
    void generateThumbsWithDuration(double durationSeconds);
    /** @brief Creates @p folder with its parents unless a folder is there; false (and a log line) on failure. */
    static bool makeDir(const QString &folder);
    /** @brief The folder of the file's frame thumbnails: the MD5 text of `filePath` in the thumbnail folder. */
    QString thumbnailFolder() const;

    /** @brief Marks the record cancelled and removes its thumbnail folder. */
    void cancelImport() override;

    QString duration() const { return m_duration; }
    void setDuration(const QString &duration) { m_duration = duration; }
    QString videoFormat() const { return m_videoFormat; }
    void setVideoFormat(const QString &videoFormat) { m_videoFormat = videoFormat; }
    QString videoPixFrame() const { return m_videoPixFrame; }
    void setVideoPixFrame(const QString &videoPixFrame) { m_videoPixFrame = videoPixFrame; }
    QString videoFps() const { return m_videoFps; }
    void setVideoFps(const QString &videoFps) { m_videoFps = videoFps; }
    QString videoBitRate() const { return m_videoBitRate; }
    void setVideoBitRate(const QString &videoBitRate) { m_videoBitRate = videoBitRate; }
    QString audioFormat() const { return m_audioFormat; }
    void setAudioFormat(const QString &audioFormat) { m_audioFormat = audioFormat; }
    QString audioChannel() const { return m_audioChannel; }
    void setAudioChannel(const QString &audioChannel) { m_audioChannel = audioChannel; }
    QString audioHz() const { return m_audioHz; }
    void setAudioHz(const QString &audioHz) { m_audioHz = audioHz; }
    QString audioBitRate() const { return m_audioBitRate; }
    void setAudioBitRate(const QString &audioBitRate) { m_audioBitRate = audioBitRate; }
    ProgressHandler progressHandler() const { return m_progressHandler; }
    void setProgressHandler(ProgressHandler handler) { m_progressHandler = std::move(handler); }
    CompletionHandler completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }

private:
    QString m_duration;
    QString m_videoFormat;
    QString m_videoPixFrame;
    QString m_videoFps;
    QString m_videoBitRate;
    QString m_audioFormat;
    QString m_audioChannel;
    QString m_audioHz;
    QString m_audioBitRate;
    ProgressHandler m_progressHandler;
    CompletionHandler m_completionHandler;
};

using QMReVideoEntityPtr = std::shared_ptr<QMReVideoEntity>;
