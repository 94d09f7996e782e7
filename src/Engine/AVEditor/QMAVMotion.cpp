/*
 * Works out a motion preset's pose (scale, offset, opacity and turn) at a time within the clip and
 * turns that pose into a QTransform about the frame's centre. Zoom and pan presets follow progress
 * over the whole clip. Entrance presets follow progress over the first kMotionEntranceSeconds, or
 * over the whole clip if it is shorter. Pulse repeats every kMotionLoopSeconds. Offsets are
 * fractions of the frame's width and height.
 */
#include "Engine/AVEditor/QMAVMotion.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"

#include <algorithm>
#include <cmath>

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Fast start, slow finish: 0.5 gives 0.875.
double easeOutCubic(double p)
{
    const double q = 1.0 - p;
    return 1.0 - q * q * q;
}

// Smoothstep: 0.5 gives 0.5, with zero slope at both ends.
double easeInOut(double p)
{
    return p * p * (3.0 - 2.0 * p);
}

// Back-out easing: passes 1 by about 10 % before settling.
double easeOutBack(double p)
{
    // Choosing c3 = c1 + 1 makes the curve 0 at p = 0 (1 − 2.70158 + 1.70158) and 1 at p = 1.
    constexpr double c1 = 1.70158;
    constexpr double c3 = c1 + 1.0;
    const double q = p - 1.0;
    return 1.0 + c3 * q * q * q + c1 * q * q;
}

} // namespace

QMAVMotion::Pose QMAVMotion::poseAt(int code, double localSeconds, double lengthSeconds)
{
    Pose pose;
    // A non-finite time or length returns the pose as constructed.
    if (!std::isfinite(localSeconds) || !std::isfinite(lengthSeconds))
        return pose;
    // The floor keeps a zero or negative length from dividing by zero.
    const double length = std::max(lengthSeconds, 1e-6);
    const double whole = clamp01(localSeconds / length);
    // A clip shorter than the entrance squeezes the entrance into the clip's own length.
    const double entranceLength = std::min(QMAVEffectCodes::kMotionEntranceSeconds, length);
    const double entrance = clamp01(localSeconds / entranceLength);

    switch (code) {
    case QMAVEffectCodes::MotionZoomIn:
        // Grows from 1.0 to 1.25 over the clip. Clipping hides the part that overhangs the frame.
        pose.scale = 1.0 + 0.25 * whole;
        pose.clipToFrame = true;
        break;
    case QMAVEffectCodes::MotionZoomOut:
        pose.scale = 1.25 - 0.25 * whole;
        pose.clipToFrame = true;
        break;
    case QMAVEffectCodes::MotionPanLeft:
    case QMAVEffectCodes::MotionPanRight:
    case QMAVEffectCodes::MotionPanUp:
    case QMAVEffectCodes::MotionPanDown: {
        // At 1.2 the picture overhangs its frame by 0.1 of its size on each side;
        // showing the right edge means the picture is moved left by that much.
        pose.scale = 1.2;
        pose.clipToFrame = true;
        // Runs from −0.1 to +0.1, and is 0 (centred) halfway through.
        const double travel = -0.1 + 0.2 * whole;
        if (code == QMAVEffectCodes::MotionPanLeft)
            pose.offsetX = travel;           // right edge first, then the left
        else if (code == QMAVEffectCodes::MotionPanRight)
            pose.offsetX = -travel;          // left edge first
        else if (code == QMAVEffectCodes::MotionPanUp)
            pose.offsetY = travel;           // bottom edge first, then the top
        else
            pose.offsetY = -travel;          // top edge first
        break;
    }
    case QMAVEffectCodes::MotionFadeIn:
        pose.opacity = easeInOut(entrance);
        break;
    case QMAVEffectCodes::MotionPopIn:
        // The max keeps the scale from going below 0. Opacity reaches 1 a third of the way into
        // the entrance.
        pose.scale = std::max(0.0, easeOutBack(entrance));
        pose.opacity = clamp01(entrance * 3.0);
        break;
    case QMAVEffectCodes::MotionSlideInLeft:
        // Starts one frame width to the left and eases in to offset 0.
        pose.offsetX = -(1.0 - easeOutCubic(entrance));
        break;
    case QMAVEffectCodes::MotionSlideInBottom:
        pose.offsetY = 1.0 - easeOutCubic(entrance);
        break;
    case QMAVEffectCodes::MotionSpinIn:
        // Grows from nothing while turning one full turn back to upright.
        pose.scale = entrance;
        pose.turnDegrees = 360.0 * (1.0 - entrance);
        break;
    case QMAVEffectCodes::MotionPulse: {
        // Negative times count as 0. In the first half of each loop the scale swells to 1.08 at a
        // quarter of the loop and back; in the second half the scale is left at its default.
        const double cycle = std::fmod(std::max(0.0, localSeconds), QMAVEffectCodes::kMotionLoopSeconds)
                             / QMAVEffectCodes::kMotionLoopSeconds;
        if (cycle < 0.5)
            pose.scale = 1.0 + 0.08 * std::sin(cycle * 2.0 * M_PI);
        break;
    }
    default:
        break;
    }
    return pose;
}

QTransform QMAVMotion::transformFor(const Pose &pose, const QRectF &frame)
{
    const QPointF centre = frame.center();
    QTransform transform;
    // Qt applies later calls to points first. So a point is moved relative to the centre, then
    // scaled, then turned, then placed back at the centre shifted by the offset.
    transform.translate(centre.x() + pose.offsetX * frame.width(), centre.y() + pose.offsetY * frame.height());
    transform.rotate(-pose.turnDegrees); // Qt turns clockwise on a y-down screen
    transform.scale(pose.scale, pose.scale);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}
