#pragma once

#include "Engine/AVEditor/QMAVPlaybackProgram.h"

#include <QImage>

#include <memory>

/**
 * @brief The libraries' short built-in demos, on sample pictures drawn in
 * code: a still picture, a filter over the sample, a transition from one
 * sample to another. Silent.
 *
 * A still shows the same picture at every time and lasts 0 s (it is shown,
 * not played). A filter demo lasts kFilterSeconds; a transition demo shows
 * the first sample for kHoldSeconds, the transition for kTransitionSeconds
 * and the second sample for kHoldSeconds. Unknown codes and null pictures
 * give no program (null).
 */
class QMAVDemoProgram : public QMAVPlaybackProgram
{
public:
    static constexpr double kFilterSeconds = 4.0;
    static constexpr double kHoldSeconds = 1.0;
    static constexpr double kTransitionSeconds = 1.0;

    static std::shared_ptr<QMAVDemoProgram> still(const QImage &image);
    static std::shared_ptr<QMAVDemoProgram> filter(int filterType);
    static std::shared_ptr<QMAVDemoProgram> transition(int transitionType);

    /** @brief The sample picture of a demo (@p second: the one a transition goes to), @p size pixels. */
    static QImage samplePicture(QSize size, bool second = false);

    double durationSeconds() const override;
    QImage stillImage() const override;
    QImage picture(double seconds, QSize size) override;
    void seekSound(double) override {}
    void readSound(float *out, int frames) override;

private:
    enum class Kind { Still, Filter, Transition };
    QMAVDemoProgram(Kind kind, int code, const QImage &image);

    Kind m_kind;
    int m_code = 0;
    QImage m_image;
};
