/*
 * Builds small demo programs that show one still, one filter or one transition on a drawn sample
 * landscape. The factories return an empty pointer for a null image or an unknown code. picture()
 * renders the frame at a given time and size, and readSound() gives only silence.
 */
#include "Engine/AVEditor/QMAVDemoProgram.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterRenderer.h"
#include "Engine/AVEditor/QMAVTransitionRenderer.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstring>

std::shared_ptr<QMAVDemoProgram> QMAVDemoProgram::still(const QImage &image)
{
    if (image.isNull())
        return {};
    return std::shared_ptr<QMAVDemoProgram>(new QMAVDemoProgram(Kind::Still, 0, image));
}

std::shared_ptr<QMAVDemoProgram> QMAVDemoProgram::filter(int filterType)
{
    if (!QMAVEffectCodes::isKnownFilter(filterType))
        return {};
    // A filter or transition program carries no image. Each frame draws the sample picture anew.
    return std::shared_ptr<QMAVDemoProgram>(new QMAVDemoProgram(Kind::Filter, filterType, {}));
}

std::shared_ptr<QMAVDemoProgram> QMAVDemoProgram::transition(int transitionType)
{
    if (transitionType == QMAVEffectCodes::TransitionNone || !QMAVEffectCodes::isKnownTransition(transitionType))
        return {};
    return std::shared_ptr<QMAVDemoProgram>(new QMAVDemoProgram(Kind::Transition, transitionType, {}));
}

QMAVDemoProgram::QMAVDemoProgram(Kind kind, int code, const QImage &image)
    : m_kind(kind)
    , m_code(code)
    , m_image(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
}

// A landscape of colours, shapes and fine detail, so that colour, blur,
// edge and position changes all show.
QImage QMAVDemoProgram::samplePicture(QSize size, bool second)
{
    // expandedTo keeps the image at least 1×1, so a zero or negative size still paints onto a
    // valid picture.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(image.size()));
    QLinearGradient sky(bounds.topLeft(), bounds.bottomLeft());
    sky.setColorAt(0.0, second ? QColor(250, 160, 90) : QColor(70, 140, 220));
    sky.setColorAt(1.0, second ? QColor(120, 40, 110) : QColor(200, 230, 250));
    painter.fillRect(bounds, sky);
    const double w = bounds.width();
    const double h = bounds.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(second ? QColor(255, 230, 120) : QColor(255, 250, 220));
    painter.drawEllipse(QPointF(w * (second ? 0.25 : 0.75), h * 0.3), h * 0.12, h * 0.12);
    painter.setBrush(second ? QColor(40, 60, 40) : QColor(60, 150, 70));
    QPolygonF hills;
    hills << QPointF(0, h) << QPointF(0, h * 0.7) << QPointF(w * 0.3, h * 0.55) << QPointF(w * 0.6, h * 0.72)
          << QPointF(w * 0.85, h * 0.6) << QPointF(w, h * 0.68) << QPointF(w, h);
    painter.drawPolygon(hills);
    painter.setPen(QPen(QColor(30, 30, 30), std::max(1.0, h / 240.0)));
    for (int i = 0; i < 12; ++i)
        painter.drawLine(QPointF(w * i / 12.0, h * 0.92), QPointF(w * (i + 0.5) / 12.0, h * 0.98));
    return image;
}

double QMAVDemoProgram::durationSeconds() const
{
    switch (m_kind) {
    case Kind::Still:
        return 0.0;
    case Kind::Filter:
        return kFilterSeconds;
    case Kind::Transition:
        // A transition demo holds picture A, runs the transition, then holds picture B.
        return 2 * kHoldSeconds + kTransitionSeconds;
    }
    // Reached only when m_kind holds a value outside the three kinds.
    return 0.0;
}

QImage QMAVDemoProgram::stillImage() const
{
    return m_kind == Kind::Still ? m_image : QImage();
}

QImage QMAVDemoProgram::picture(double seconds, QSize size)
{
    QImage out(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    switch (m_kind) {
    case Kind::Still: {
        out.fill(Qt::black);
        // The picture is fitted with black bars. For example, a 1000×500 image in a 1280×720
        // output becomes 1280×640, drawn 40 pixels down from the top.
        const QSize fitted = m_image.size().scaled(out.size(), Qt::KeepAspectRatio);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint((out.width() - fitted.width()) / 2, (out.height() - fitted.height()) / 2),
                                fitted),
                          m_image);
        return out;
    }
    case Kind::Filter:
        // The filter changes the sample in place and gets the time, so a filter that changes with
        // time animates.
        out = samplePicture(out.size());
        QMAVFilterRenderer::apply(m_code, out, seconds);
        return out;
    case Kind::Transition: {
        // Progress runs 0 to 1 across the transition window. At kHoldSeconds plus half of
        // kTransitionSeconds, p is 0.5. Times before or after the window are clamped to one of the
        // whole pictures.
        const double p = std::clamp((seconds - kHoldSeconds) / kTransitionSeconds, 0.0, 1.0);
        const QImage a = samplePicture(out.size(), false);
        const QImage b = samplePicture(out.size(), true);
        if (p <= 0.0)
            return a;
        if (p >= 1.0)
            return b;
        // If the transition renderer refuses the code or the pictures, the frame falls back to
        // picture A.
        if (!QMAVTransitionRenderer::compose(m_code, a, b, p, out))
            return a;
        return out;
    }
    }
    return out;
}

void QMAVDemoProgram::readSound(float *out, int frames)
{
    // Zeroes two floats for each frame. A zero or negative count writes nothing.
    if (frames > 0)
        std::memset(out, 0, sizeof(float) * size_t(frames) * 2);
}
