#pragma once

#include "Engine/AVEditor/QMAVFrameSourceCache.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

class QMAVBaseStackItem;

/**
 * @brief What one frame of a composition is made of, as QMAVCompositor
 * plans it before drawing: the pictures to fetch (decode) and, by their
 * index there, the main clips with their crop, turn and fit, the transition
 * between them, the picture layers and the titles, in output pixels.
 */
struct QMAVFramePlan
{
    struct Fetch
    {
        QMAVFrameSource *source = nullptr;
        double seconds = 0.0;
        QSize size;
        QImage::Format format = QImage::Format_ARGB32_Premultiplied;
        QString path;
        QMAVVideoFramePtr frame;
        QString error;
        bool exact = true;
    };

    struct MainPlan
    {
        const QMAVRenderSnapshot::MainClip *clip = nullptr;
        int fetch = -1;
        double localSeconds = 0.0;
        QSize upright;           ///< the source's upright picture size
        QRectF crop;             ///< upright source pixels
        double turnDegrees = 0;  ///< anticlockwise on the screen, relative to upright
        double fit = 1.0;        ///< output pixels per source pixel
    };

    struct PicturePlan
    {
        const QMAVBaseStackItem *item = nullptr;
        int fetch = -1;          ///< a decoded picture, or -1 for a named picture
        QString imageName;       ///< a title background (used when there is no file)
        QRectF frame;            ///< output pixels, y down
        double localSeconds = 0.0;
        double lengthSeconds = 0.0;
    };

    struct TitlePlan
    {
        const QMAVRenderSnapshot::Title *title = nullptr;
        PicturePlan picture;     ///< its background picture (no item when it has none)
    };
    std::vector<Fetch> fetches;
    std::vector<MainPlan> mainPlans;
    int transitionCode = 0;
    double transitionProgress = 0.0;
    std::vector<PicturePlan> layerPlans;
    std::vector<TitlePlan> titles;
};
