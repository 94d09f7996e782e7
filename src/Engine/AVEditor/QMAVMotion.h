#pragma once

#include <QRectF>
#include <QTransform>

/**
 * @brief The motion presets (QMAVEffectCodes::Motion) as a pose per moment.
 *
 * A pose says how an item's picture is drawn relative to its resting place
 * (its frame): scaled and turned about the frame's centre, moved by a part
 * of the frame's size, at an opacity. Ken Burns moves keep the picture
 * inside its frame (the caller clips to it); entrances and loops may leave
 * it. An unknown code is the resting pose. Stateless; any thread.
 */
class QMAVMotion
{
public:
    struct Pose
    {
        double scale = 1.0;
        double offsetX = 0.0;      ///< fraction of the frame's width, rightwards
        double offsetY = 0.0;      ///< fraction of the frame's height, downwards on the screen
        double turnDegrees = 0.0;  ///< anticlockwise on the screen
        double opacity = 1.0;
        bool clipToFrame = false;  ///< Ken Burns: the picture never leaves its frame

        bool isResting() const
        {
            return scale == 1.0 && offsetX == 0.0 && offsetY == 0.0 && turnDegrees == 0.0 && opacity == 1.0;
        }
    };

    /**
     * @brief The pose of motion @p code @p localSeconds after the item began,
     * for an item shown @p lengthSeconds in all.
     */
    static Pose poseAt(int code, double localSeconds, double lengthSeconds);

    /** @brief The drawing transform of @p pose for a picture resting in @p frame (pixels, y down). */
    static QTransform transformFor(const Pose &pose, const QRectF &frame);
};
