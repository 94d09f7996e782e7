#pragma once

#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVFramePlan.h"
#include "Engine/AVEditor/QMAVPictureConverter.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVYuvOverlay.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <vector>

/**
 * @brief The export's pictures as the encoder takes them: a clip's own
 * decoded picture passed on as it is, with what lies over it prepared for
 * blending into its samples, wherever the frame allows it; the compositor's
 * picture elsewhere.
 *
 * It asks its compositor for the frame's plan and for the drawing of what
 * lies over the clip, and decides the rest itself: whether the frame is the
 * clip's decoded picture filling the output exactly (upright, uncut,
 * unscaled, no colour or blur, no transition, filter or overlay at that
 * time) in the encoder's colour, and whether the overlays of the last
 * picture can be given again. One belongs to one export, beside its
 * compositor; the compositor must outlive it. Not locked: one thread at a
 * time, the compositor's.
 */
class QMAVEncodingFastPath
{
public:
    explicit QMAVEncodingFastPath(QMAVCompositor &compositor);
    QMAVEncodingFastPath(const QMAVEncodingFastPath &) = delete;
    QMAVEncodingFastPath &operator=(const QMAVEncodingFastPath &) = delete;

    struct Picture
    {
        QMAVFFmpeg::FramePtr decoded;   ///< set: the clip's own picture, to be covered by overlays
        std::vector<QMAVYuvOverlayPtr> overlays;
        QImage image;                   ///< decoded unset: the whole picture (null on failure)
    };

    /**
     * @brief The picture at @p seconds as the encoder takes it: when it is a
     * clip's own decoded picture filling the output exactly in @p colour,
     * that decoded picture, with what lies over it (picture layers, titles)
     * drawn as the compositor draws it and prepared for blending into the
     * decoded samples; otherwise the composed picture, exactly as
     * QMAVCompositor::compose() gives it.
     *
     * What lies over the clip is kept while it stays the same: when every
     * layer and title over it is a still picture or a text, and their items,
     * frames and motion poses are those of the last picture, the prepared
     * overlays of the last picture are given again without drawing anything.
     * Moving layers change their pose with the time and video layers their
     * picture, so those are drawn for every picture.
     */
    Picture compose(const QMAVRenderSnapshot &snapshot, double seconds, QSize size,
                    const QMAVPictureConverter::Colour &colour);

private:
    /** The main clip of @p plan shows as its decoded picture filling @p size, nothing changed. */
    static bool showsDecodedPicture(const QMAVRenderSnapshot &snapshot, double seconds, QSize size,
                                    const QMAVFramePlan &plan);
    /** What the layers and titles of @p plan draw depends on, or empty when it changes from picture to picture. */
    static QByteArray coverKey(const QMAVFramePlan &plan, const QMAVRenderSnapshot &snapshot, double seconds, QSize size,
                               const QMAVPictureConverter::Colour &colour, AVChromaLocation location);

    QMAVCompositor &m_compositor;
    QByteArray m_keptCoverKey;                 ///< what m_keptCover was drawn from
    std::vector<QMAVYuvOverlayPtr> m_keptCover;
};
