#include "CatalogueArt.h"

#include "Engine/AVEditor/QMAVEffectCodes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

using Codes = QMAVEffectCodes;

namespace {

// ---- small helpers -------------------------------------------------------------

/** A reproducible number in [0, 1) for particle @p index and channel @p salt. */
double hash01(int index, int salt)
{
    quint32 x = quint32(index) * 0x9E3779B1u + quint32(salt) * 0x85EBCA77u + 0x165667B1u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return double(x & 0xFFFFFF) / double(0x1000000);
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double smoothstep(double edge0, double edge1, double x)
{
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

/** Applies @p fn to every pixel (channels 0–1), keeping alpha. */
QImage mapPixels(const QImage &source, const std::function<void(double &, double &, double &)> &fn)
{
    QImage image = argb(source);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            double r = qRed(line[x]) / 255.0;
            double g = qGreen(line[x]) / 255.0;
            double b = qBlue(line[x]) / 255.0;
            fn(r, g, b);
            line[x] = qRgba(int(clamp01(r) * 255 + 0.5), int(clamp01(g) * 255 + 0.5), int(clamp01(b) * 255 + 0.5),
                            qAlpha(line[x]));
        }
    }
    return image;
}

double luma(double r, double g, double b)
{
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

void saturate(double &r, double &g, double &b, double factor)
{
    const double y = luma(r, g, b);
    r = y + (r - y) * factor;
    g = y + (g - y) * factor;
    b = y + (b - y) * factor;
}

void contrast(double &r, double &g, double &b, double factor)
{
    r = 0.5 + (r - 0.5) * factor;
    g = 0.5 + (g - 0.5) * factor;
    b = 0.5 + (b - 0.5) * factor;
}

/** A box blur of radius @p radius, three passes (close to a Gaussian). */
QImage blurred(const QImage &source, int radius)
{
    QImage image = argb(source);
    if (radius < 1)
        return image;
    const int w = image.width();
    const int h = image.height();
    QImage tmp(image.size(), QImage::Format_ARGB32);
    auto pass = [&](const QImage &in, QImage &out, bool horizontal) {
        const int n = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < n; ++i) {
                int sum[4] = {0, 0, 0, 0};
                int count = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int j = std::clamp(i + k, 0, n - 1);
                    const QRgb p = horizontal ? in.pixel(j, l) : in.pixel(l, j);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                    ++count;
                }
                const QRgb value = qRgba(sum[0] / count, sum[1] / count, sum[2] / count, sum[3] / count);
                if (horizontal)
                    out.setPixel(i, l, value);
                else
                    out.setPixel(l, i, value);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(image, tmp, true);
        pass(tmp, image, false);
    }
    return image;
}

QImage pixelated(const QImage &source, int block)
{
    QImage image = argb(source);
    if (block <= 1)
        return image;
    QImage out(image.size(), QImage::Format_ARGB32);
    for (int by = 0; by < image.height(); by += block) {
        for (int bx = 0; bx < image.width(); bx += block) {
            long sum[4] = {0, 0, 0, 0};
            int count = 0;
            for (int y = by; y < std::min(by + block, image.height()); ++y)
                for (int x = bx; x < std::min(bx + block, image.width()); ++x) {
                    const QRgb p = image.pixel(x, y);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                    ++count;
                }
            const QRgb mean = qRgba(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count), int(sum[3] / count));
            for (int y = by; y < std::min(by + block, image.height()); ++y)
                for (int x = bx; x < std::min(bx + block, image.width()); ++x)
                    out.setPixel(x, y, mean);
        }
    }
    return out;
}

QImage lumaImage(const QImage &source)
{
    return mapPixels(source, [](double &r, double &g, double &b) { r = g = b = luma(r, g, b); });
}

QImage mixed(const QImage &a, const QImage &b, double t)
{
    QImage out = argb(a);
    const QImage bb = argb(b);
    for (int y = 0; y < out.height(); ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(bb.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            auto lerp = [t](int u, int v) { return int(u + (v - u) * t + 0.5); };
            o[x] = qRgba(lerp(qRed(o[x]), qRed(q[x])), lerp(qGreen(o[x]), qGreen(q[x])), lerp(qBlue(o[x]), qBlue(q[x])),
                         lerp(qAlpha(o[x]), qAlpha(q[x])));
        }
    }
    return out;
}

QImage solid(QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// ---- glyphs ------------------------------------------------------------------------

/** A white arrow from @p from to @p to with a dark outline, for direction cues. */
void drawArrow(QPainter &p, QPointF from, QPointF to, double width)
{
    const QLineF line(from, to);
    const double head = width * 2.6;
    QLineF back(to, from);
    back.setLength(head);
    const QLineF left = QLineF::fromPolar(head * 0.8, back.angle() + 35).translated(to);
    const QLineF right = QLineF::fromPolar(head * 0.8, back.angle() - 35).translated(to);
    QPainterPath path;
    path.moveTo(from);
    path.lineTo(back.p2());
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(left.p2());
    tip.lineTo(right.p2());
    tip.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 110), width + 2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(QPen(QColor(0, 0, 0, 110), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tip);
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(tip);
    p.restore();
}

QRectF frameRectFromFractions(const QRectF &fractions, QSizeF size)
{
    // Fractions use a bottom-left origin; pictures a top-left one.
    return QRectF(fractions.x() * size.width(), (1.0 - fractions.y() - fractions.height()) * size.height(),
                  fractions.width() * size.width(), fractions.height() * size.height());
}

QRectF parseFrame(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\{\{([-0-9.]+),\s*([-0-9.]+)\},\s*\{([-0-9.]+),\s*([-0-9.]+)\}\}$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return QRectF(0.1, 0.4, 0.8, 0.2);
    return QRectF(match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                  match.captured(4).toDouble());
}

// ---- overlay particles ----------------------------------------------------------

void drawHeart(QPainter &p, QPointF centre, double size, const QColor &color)
{
    QPainterPath path = CatalogueArt::maskPath(Codes::MaskHeart, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size));
    p.fillPath(path, color);
}

void drawSparkle(QPainter &p, QPointF c, double r, const QColor &color)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c, QPointF(c.x() + r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() + r));
    path.quadTo(c, QPointF(c.x() - r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() - r));
    p.fillPath(path, color);
}

} // namespace

// ---- scenes --------------------------------------------------------------------------

QImage CatalogueArt::sceneA(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    const double w = size.width();
    const double h = size.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.7);
    sky.setColorAt(0, QColor(0x4F, 0xA8, 0xF0));
    sky.setColorAt(1, QColor(0xC9, 0xEC, 0xFF));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x66));
    p.drawEllipse(QPointF(w * 0.78, h * 0.22), h * 0.09, h * 0.09);
    // A cloud.
    p.setBrush(QColor(255, 255, 255, 230));
    for (const auto &[cx, cy, r] : {std::tuple{0.22, 0.2, 0.06}, {0.27, 0.17, 0.075}, {0.32, 0.2, 0.055}})
        p.drawEllipse(QPointF(w * cx, h * cy), h * r * 1.2, h * r);
    QPainterPath far;
    far.moveTo(0, h * 0.62);
    far.lineTo(w * 0.18, h * 0.38);
    far.lineTo(w * 0.33, h * 0.55);
    far.lineTo(w * 0.5, h * 0.32);
    far.lineTo(w * 0.7, h * 0.56);
    far.lineTo(w * 0.85, h * 0.42);
    far.lineTo(w, h * 0.6);
    far.lineTo(w, h * 0.7);
    far.lineTo(0, h * 0.7);
    far.closeSubpath();
    p.fillPath(far, QColor(0x6F, 0x8F, 0xC0));
    QPainterPath snow;
    snow.moveTo(w * 0.5, h * 0.32);
    snow.lineTo(w * 0.555, h * 0.386);
    snow.lineTo(w * 0.445, h * 0.386);
    snow.closeSubpath();
    p.fillPath(snow, QColor(0xF4, 0xF8, 0xFF));
    QPainterPath hills;
    hills.moveTo(0, h * 0.66);
    hills.cubicTo(w * 0.25, h * 0.54, w * 0.45, h * 0.7, w * 0.65, h * 0.62);
    hills.cubicTo(w * 0.8, h * 0.57, w * 0.9, h * 0.6, w, h * 0.63);
    hills.lineTo(w, h * 0.74);
    hills.lineTo(0, h * 0.74);
    hills.closeSubpath();
    p.fillPath(hills, QColor(0x4F, 0x9D, 0x69));
    QLinearGradient lake(0, h * 0.72, 0, h);
    lake.setColorAt(0, QColor(0x3C, 0x8D, 0xBC));
    lake.setColorAt(1, QColor(0x1F, 0x5F, 0x8B));
    p.fillRect(QRectF(0, h * 0.72, w, h * 0.28), lake);
    p.setBrush(QColor(255, 255, 255, 90));
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(w * (0.1 + 0.17 * i), h * (0.8 + 0.03 * (i % 3)), w * 0.08, h * 0.012), 2, 2);
    // A pine on the left shore.
    QPainterPath pine;
    pine.moveTo(w * 0.12, h * 0.4);
    pine.lineTo(w * 0.18, h * 0.72);
    pine.lineTo(w * 0.06, h * 0.72);
    pine.closeSubpath();
    p.fillPath(pine, QColor(0x1E, 0x5B, 0x3A));
    p.fillRect(QRectF(w * 0.115, h * 0.72, w * 0.01, h * 0.04), QColor(0x5B, 0x3A, 0x1E));
    return image;
}

QImage CatalogueArt::sceneB(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    const double w = size.width();
    const double h = size.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.75);
    sky.setColorAt(0, QColor(0x2B, 0x1B, 0x4F));
    sky.setColorAt(0.55, QColor(0xB0, 0x3A, 0x6E));
    sky.setColorAt(1, QColor(0xFF, 0x9A, 0x5F));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD3, 0x6E));
    p.drawEllipse(QPointF(w * 0.5, h * 0.72), h * 0.2, h * 0.2);
    p.setBrush(QColor(0x1E, 0x14, 0x33));
    const double widths[] = {0.07, 0.1, 0.06, 0.09, 0.12, 0.07, 0.08, 0.1, 0.06, 0.08, 0.07};
    const double heights[] = {0.3, 0.45, 0.25, 0.55, 0.38, 0.62, 0.33, 0.48, 0.28, 0.42, 0.35};
    double x = 0;
    for (int i = 0; x < w; ++i) {
        const double bw = widths[i % 11] * w;
        const double bh = heights[i % 11] * h;
        const QRectF building(x, h * 0.78 - bh, bw, bh + h * 0.22);
        p.setBrush(QColor(0x1E, 0x14, 0x33));
        p.drawRect(building);
        p.setBrush(QColor(0xFF, 0xD8, 0x7A));
        for (double wy = building.top() + h * 0.03; wy < h * 0.74; wy += h * 0.06)
            for (double wx = building.left() + bw * 0.2; wx < building.right() - bw * 0.2; wx += bw * 0.3)
                if (hash01(int(wx * 7 + wy * 13), i) > 0.45)
                    p.drawRect(QRectF(wx, wy, std::max(1.0, bw * 0.12), std::max(1.0, h * 0.025)));
        x += bw;
    }
    p.fillRect(QRectF(0, h * 0.9, w, h * 0.1), QColor(0x14, 0x0D, 0x24));
    return image;
}

QImage CatalogueArt::scaled(const QImage &image, QSize size)
{
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---- filters ---------------------------------------------------------------------------

QImage CatalogueArt::applyFilter(const QImage &image, int code)
{
    const int w = image.width();
    switch (code) {
    case Codes::FilterMono:
        return lumaImage(image);
    case Codes::FilterSepia:
        return mapPixels(image, [](double &r, double &g, double &b) {
            const double nr = 0.393 * r + 0.769 * g + 0.189 * b;
            const double ng = 0.349 * r + 0.686 * g + 0.168 * b;
            const double nb = 0.272 * r + 0.534 * g + 0.131 * b;
            r = nr, g = ng, b = nb;
        });
    case Codes::FilterWarm:
        return mapPixels(image, [](double &r, double &g, double &b) {
            r = r * 1.10 + 0.04, g = g * 1.03 + 0.04, b = b * 0.85 + 0.04;
        });
    case Codes::FilterCool:
        return mapPixels(image, [](double &r, double &g, double &b) { r *= 0.88, b *= 1.12; (void)g; });
    case Codes::FilterVivid:
        return mapPixels(image, [](double &r, double &g, double &b) {
            saturate(r, g, b, 1.5);
            contrast(r, g, b, 1.1);
        });
    case Codes::FilterFaded:
        return mapPixels(image, [](double &r, double &g, double &b) {
            contrast(r, g, b, 0.8);
            r = 0.1 + r * 0.9, g = 0.1 + g * 0.9, b = 0.1 + b * 0.9;
            saturate(r, g, b, 0.8);
        });
    case Codes::FilterNoir:
        return mapPixels(image, [](double &r, double &g, double &b) {
            r = g = b = luma(r, g, b);
            contrast(r, g, b, 1.6);
        });
    case Codes::FilterVintage:
        return mapPixels(image, [](double &r, double &g, double &b) {
            saturate(r, g, b, 0.6);
            r = 0.06 + (r + 0.06) * 0.94, g = 0.06 + (g + 0.03) * 0.94, b = 0.06 + (b - 0.10) * 0.94;
        });
    case Codes::FilterTealOrange:
        return mapPixels(image, [](double &r, double &g, double &b) {
            const double y = luma(r, g, b);
            const double tr = 0.0 + (1.0 - 0.0) * y;
            const double tg = 0.5 + (0.6 - 0.5) * y;
            const double tb = 0.5 + (0.2 - 0.5) * y;
            r += (tr - r) * 0.25, g += (tg - g) * 0.25, b += (tb - b) * 0.25;
        });
    case Codes::FilterInvert:
        return mapPixels(image, [](double &r, double &g, double &b) { r = 1 - r, g = 1 - g, b = 1 - b; });
    case Codes::FilterSoftBlur:
        return blurred(image, std::max(1, w / 80 / 2));
    case Codes::FilterVignette: {
        QImage out = argb(image);
        const double cx = out.width() / 2.0;
        const double cy = out.height() / 2.0;
        const double half = std::hypot(cx, cy);
        for (int y = 0; y < out.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const double f = 1 - 0.7 * smoothstep(0.45, 0.85, std::hypot(x - cx, y - cy) / half);
                line[x] = qRgba(int(qRed(line[x]) * f), int(qGreen(line[x]) * f), int(qBlue(line[x]) * f), qAlpha(line[x]));
            }
        }
        return out;
    }
    case Codes::FilterPixelate:
        return pixelated(image, std::max(2, w / 48));
    case Codes::FilterSketch: {
        const QImage gray = lumaImage(image);
        QImage out(image.size(), QImage::Format_ARGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                auto at = [&](int dx, int dy) {
                    return qRed(gray.pixel(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, out.height() - 1))) / 255.0;
                };
                const double gx = -at(-1, -1) - 2 * at(-1, 0) - at(-1, 1) + at(1, -1) + 2 * at(1, 0) + at(1, 1);
                const double gy = -at(-1, -1) - 2 * at(0, -1) - at(1, -1) + at(-1, 1) + 2 * at(0, 1) + at(1, 1);
                const int v = int(255 * clamp01(1.0 - 2.5 * std::hypot(gx, gy)));
                out.setPixel(x, y, qRgb(v, v, std::min(255, v + 4)));
            }
        return out;
    }
    case Codes::FilterEmboss: {
        const QImage gray = lumaImage(image);
        QImage out(image.size(), QImage::Format_ARGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const int a = qRed(gray.pixel(std::max(0, x - 1), std::max(0, y - 1)));
                const int b = qRed(gray.pixel(std::min(w - 1, x + 1), std::min(out.height() - 1, y + 1)));
                const int v = std::clamp(128 + 2 * (b - a), 0, 255);
                out.setPixel(x, y, qRgb(v, v, v));
            }
        return out;
    }
    case Codes::FilterPosterize:
        return mapPixels(blurred(image, std::max(1, w / 400)), [](double &r, double &g, double &b) {
            r = std::round(r * 3) / 3, g = std::round(g * 3) / 3, b = std::round(b * 3) / 3;
        });
    case Codes::FilterFilmGrain: {
        QImage out = argb(image);
        for (int y = 0; y < out.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const int n = int((hash01(y * 4099 + x, 17) - 0.5) * 2 * 0.08 * 255);
                line[x] = qRgba(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                                std::clamp(qBlue(line[x]) + n, 0, 255), qAlpha(line[x]));
            }
        }
        return out;
    }
    case Codes::FilterRgbSplit: {
        const QImage in = argb(image);
        QImage out(in.size(), QImage::Format_ARGB32);
        const int shift = std::max(1, w / 120);
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb red = in.pixel(std::min(w - 1, x + shift), y);   // red moves left
                const QRgb mid = in.pixel(x, y);
                const QRgb blue = in.pixel(std::max(0, x - shift), y);      // blue moves right
                out.setPixel(x, y, qRgba(qRed(red), qGreen(mid), qBlue(blue), qAlpha(mid)));
            }
        return out;
    }
    case Codes::FilterMirror: {
        QImage out = argb(image);
        for (int y = 0; y < out.height(); ++y)
            for (int x = w / 2; x < w; ++x)
                out.setPixel(x, y, out.pixel(w - 1 - x, y));
        return out;
    }
    case Codes::FilterGlow: {
        const QImage bright = mapPixels(image, [](double &r, double &g, double &b) {
            const double k = luma(r, g, b) > 0.7 ? 1.0 : 0.0;
            r *= k, g *= k, b *= k;
        });
        const QImage halo = blurred(bright, std::max(1, w / 60 / 2));
        QImage out = argb(image);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb a = out.pixel(x, y);
                const QRgb b = halo.pixel(x, y);
                auto screen = [](int u, int v) { return 255 - (255 - u) * (255 - v) / 255; };
                out.setPixel(x, y, qRgba(screen(qRed(a), qRed(b)), screen(qGreen(a), qGreen(b)), screen(qBlue(a), qBlue(b)), qAlpha(a)));
            }
        return out;
    }
    case Codes::FilterSharpen: {
        const QImage in = argb(image);
        const QImage soft = blurred(in, std::max(1, w / 400));
        QImage out(in.size(), QImage::Format_ARGB32);
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb a = in.pixel(x, y);
                const QRgb b = soft.pixel(x, y);
                auto sharp = [](int u, int v) { return std::clamp(2 * u - v, 0, 255); };
                out.setPixel(x, y, qRgba(sharp(qRed(a), qRed(b)), sharp(qGreen(a), qGreen(b)), sharp(qBlue(a), qBlue(b)), qAlpha(a)));
            }
        return out;
    }
    default:
        return argb(image);
    }
}

// ---- transitions -----------------------------------------------------------------------

QImage CatalogueArt::transitionFrame(const QImage &a, const QImage &b, int code, double p)
{
    const QSize size = a.size();
    const double w = size.width();
    const double h = size.height();
    QImage out = argb(a);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (code) {
    case Codes::TransitionDissolve:
        painter.end();
        return mixed(a, b, p);
    case Codes::TransitionFadeThroughBlack:
    case Codes::TransitionFadeThroughWhite: {
        painter.end();
        const QImage through = solid(size, code == Codes::TransitionFadeThroughBlack ? Qt::black : Qt::white);
        return p < 0.5 ? mixed(a, through, p * 2) : mixed(through, b, p * 2 - 1);
    }
    case Codes::TransitionWipeLeft:
        painter.drawImage(QRectF(w * (1 - p), 0, w * p, h), b, QRectF(w * (1 - p), 0, w * p, h));
        break;
    case Codes::TransitionWipeRight:
        painter.drawImage(QRectF(0, 0, w * p, h), b, QRectF(0, 0, w * p, h));
        break;
    case Codes::TransitionWipeUp:
        painter.drawImage(QRectF(0, h * (1 - p), w, h * p), b, QRectF(0, h * (1 - p), w, h * p));
        break;
    case Codes::TransitionWipeDown:
        painter.drawImage(QRectF(0, 0, w, h * p), b, QRectF(0, 0, w, h * p));
        break;
    case Codes::TransitionSlideLeft:
        painter.drawImage(QPointF(w * (1 - p), 0), b);
        break;
    case Codes::TransitionSlideRight:
        painter.drawImage(QPointF(-w * (1 - p), 0), b);
        break;
    case Codes::TransitionPushUp:
        out.fill(Qt::black);
        painter.drawImage(QPointF(0, -h * p), a);
        painter.drawImage(QPointF(0, h * (1 - p)), b);
        break;
    case Codes::TransitionPushDown:
        out.fill(Qt::black);
        painter.drawImage(QPointF(0, h * p), a);
        painter.drawImage(QPointF(0, -h * (1 - p)), b);
        break;
    case Codes::TransitionZoomIn: {
        painter.drawImage(QPointF(0, 0), b);
        const double s = 1 + 0.5 * p;
        painter.setOpacity(1 - p);
        painter.drawImage(QRectF(w / 2 - w * s / 2, h / 2 - h * s / 2, w * s, h * s), a);
        break;
    }
    case Codes::TransitionZoomOut: {
        const double s = 1.5 - 0.5 * p;
        painter.setOpacity(p);
        painter.drawImage(QRectF(w / 2 - w * s / 2, h / 2 - h * s / 2, w * s, h * s), b);
        break;
    }
    case Codes::TransitionCircleOpen: {
        const double r = p * std::hypot(w / 2, h / 2);
        QPainterPath circle;
        circle.addEllipse(QPointF(w / 2, h / 2), r, r);
        painter.setClipPath(circle);
        painter.drawImage(QPointF(0, 0), b);
        break;
    }
    case Codes::TransitionClockWipe: {
        QPainterPath sector;
        const double r = std::hypot(w, h);
        sector.moveTo(w / 2, h / 2);
        sector.arcTo(QRectF(w / 2 - r, h / 2 - r, 2 * r, 2 * r), 90, -360 * p);
        sector.closeSubpath();
        painter.setClipPath(sector);
        painter.drawImage(QPointF(0, 0), b);
        break;
    }
    case Codes::TransitionBlinds: {
        const double band = h / 10;
        for (int i = 0; i < 10; ++i) {
            const QRectF open(0, i * band, w, band * p);
            painter.drawImage(open, b, open);
        }
        break;
    }
    case Codes::TransitionPixelate: {
        painter.end();
        const double peak = w / 20;
        if (p < 0.5)
            return pixelated(a, std::max(1, int(2 * p * peak)));
        return pixelated(b, std::max(1, int((2 - 2 * p) * peak)));
    }
    case Codes::TransitionBlurDissolve: {
        painter.end();
        const int radius = int((1 - std::abs(2 * p - 1)) * w / 40 / 2);
        return mixed(blurred(a, radius), blurred(b, radius), p);
    }
    default:
        break;
    }
    painter.end();
    return out;
}

// ---- overlays ------------------------------------------------------------------------------

QImage CatalogueArt::withOverlay(const QImage &image, const QString &name, double t)
{
    QImage out = argb(image);
    const double w = out.width();
    const double h = out.height();
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    auto wrap = [](double v) { return v - std::floor(v); };

    if (name == Codes::OverlaySnow) {
        for (int i = 0; i < 120; ++i) {
            const double r = w * (0.002 + 0.004 * hash01(i, 1));
            const double speed = 0.08 + 0.07 * hash01(i, 2);
            const double y = wrap(hash01(i, 3) + speed * t) * (h + 2 * r) - r;
            const double x = hash01(i, 4) * w + std::sin(t * 1.5 + i) * w * 0.02;
            p.setBrush(QColor(255, 255, 255, 220));
            p.drawEllipse(QPointF(x, y), r, r);
        }
    } else if (name == Codes::OverlayRain) {
        p.setPen(QPen(QColor(200, 225, 255, 128), std::max(1.0, w / 640)));
        const double length = h * 0.03;
        const double dx = std::tan(qDegreesToRadians(15.0)) * length;
        for (int i = 0; i < 150; ++i) {
            const double y = wrap(hash01(i, 3) + 1.2 * t) * (h + length) - length;
            const double x = hash01(i, 4) * (w + h * 0.3);
            const double xs = x - (y / h) * h * 0.27;
            p.drawLine(QPointF(xs, y), QPointF(xs - dx, y + length));
        }
    } else if (name == Codes::OverlayBokeh) {
        const QColor warm[] = {QColor(255, 214, 140), QColor(255, 170, 110), QColor(255, 240, 200), QColor(255, 140, 160)};
        for (int i = 0; i < 24; ++i) {
            const double r = w * (0.03 + 0.05 * hash01(i, 1)) * (1 + 0.1 * std::sin(t * 1.3 + i));
            const double x = wrap(hash01(i, 2) + 0.01 * t) * w;
            const double y = wrap(hash01(i, 3) - 0.008 * t) * h;
            QColor c = warm[i % 4];
            c.setAlphaF(0.15 + 0.2 * hash01(i, 4));
            QRadialGradient g(QPointF(x, y), r);
            g.setColorAt(0, c);
            g.setColorAt(0.8, c);
            g.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
            p.setBrush(g);
            p.drawEllipse(QPointF(x, y), r, r);
        }
    } else if (name == Codes::OverlayConfetti) {
        const QColor colors[] = {QColor(0xFF, 0x52, 0x52), QColor(0xFF, 0xD7, 0x40), QColor(0x69, 0xF0, 0xAE),
                                 QColor(0x40, 0xC4, 0xFF), QColor(0xE0, 0x40, 0xFB), QColor(0xFF, 0xAB, 0x40)};
        for (int i = 0; i < 80; ++i) {
            const double size = w * 0.012;
            const double y = wrap(hash01(i, 3) + (0.2 + 0.15 * hash01(i, 5)) * t) * (h + size * 2) - size;
            const double x = hash01(i, 4) * w;
            const double tumble = std::abs(std::cos(t * 4 + i));
            p.save();
            p.translate(x, y);
            p.rotate(hash01(i, 6) * 360 + t * 90);
            p.setBrush(colors[i % 6]);
            p.drawRect(QRectF(-size * tumble / 2, -size * 0.3, size * tumble, size * 0.6));
            p.restore();
        }
    } else if (name == Codes::OverlayHearts) {
        for (int i = 0; i < 24; ++i) {
            const double size = w * (0.03 + 0.03 * hash01(i, 1));
            const double y = h - wrap(hash01(i, 3) + 0.12 * t) * (h + size) + size / 2;
            const double x = hash01(i, 4) * w + std::sin(t * 2 + i) * w * 0.015;
            QColor c = (i % 2) ? QColor(0xFF, 0x4D, 0x6D) : QColor(0xFF, 0x8F, 0xAB);
            c.setAlphaF(clamp01(y / (h * 0.2)) * 0.9);
            drawHeart(p, QPointF(x, y), size, c);
        }
    } else if (name == Codes::OverlaySparkles) {
        for (int i = 0; i < 40; ++i) {
            const double phase = wrap(t / 1.5 + hash01(i, 1));
            const double scale = std::sin(phase * M_PI);
            const double r = w * 0.02 * scale;
            const QColor c = (i % 3 == 0) ? QColor(255, 215, 100, 230) : QColor(255, 255, 255, 230);
            drawSparkle(p, QPointF(hash01(i, 2) * w, hash01(i, 3) * h), r, c);
        }
    } else if (name == Codes::OverlayBubbles) {
        for (int i = 0; i < 30; ++i) {
            const double r = w * (0.01 + 0.025 * hash01(i, 1));
            const double y = h - wrap(hash01(i, 3) + (0.1 + 0.1 * hash01(i, 5)) * t) * (h + 2 * r) + r;
            const double x = hash01(i, 4) * w + std::sin(t * 3 + i) * r * 0.5;
            p.setBrush(QColor(200, 235, 255, 50));
            p.setPen(QPen(QColor(230, 245, 255, 160), std::max(1.0, w / 640)));
            p.drawEllipse(QPointF(x, y), r, r);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(QPointF(x - r * 0.35, y - r * 0.35), r * 0.22, r * 0.22);
        }
    } else if (name == Codes::OverlayLightLeak) {
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        const double breathe = 0.75 + 0.25 * std::sin(t * 2 * M_PI / 4);
        const QPointF c(w * (0.1 + 0.15 * std::sin(t * 0.4)), h * (0.1 + 0.1 * std::cos(t * 0.3)));
        QRadialGradient g(c, w * 0.6);
        g.setColorAt(0, QColor(255, 140, 60, int(230 * breathe)));
        g.setColorAt(0.4, QColor(255, 60, 40, int(120 * breathe)));
        g.setColorAt(1, QColor(255, 0, 0, 0));
        p.fillRect(out.rect(), g);
    } else if (name == Codes::OverlayOldFilm) {
        const int tick = int(std::floor(t * 12));
        QRadialGradient vignette(QPointF(w / 2, h / 2), std::hypot(w, h) / 2);
        vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
        vignette.setColorAt(1, QColor(0, 0, 0, 170));
        p.fillRect(out.rect(), vignette);
        const double flicker = (hash01(tick, 9) - 0.5) * 0.1;
        p.fillRect(out.rect(), flicker > 0 ? QColor(255, 245, 220, int(flicker * 255)) : QColor(0, 0, 0, int(-flicker * 255)));
        p.setPen(QPen(QColor(240, 235, 220, 150), std::max(1.0, w / 800)));
        const int scratches = 1 + int(hash01(tick, 1) * 3);
        for (int i = 0; i < scratches; ++i) {
            const double x = hash01(tick * 7 + i, 2) * w;
            p.drawLine(QPointF(x, 0), QPointF(x + w * 0.005, h));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 25, 20, 180));
        for (int i = 0; i < 12; ++i)
            p.drawEllipse(QPointF(hash01(tick * 31 + i, 3) * w, hash01(tick * 31 + i, 4) * h), w * 0.002, w * 0.002);
    } else if (name == Codes::OverlayFireflies) {
        for (int i = 0; i < 30; ++i) {
            const double x = (0.5 + 0.45 * std::sin(t * (0.2 + 0.2 * hash01(i, 1)) + i * 1.7)) * w;
            const double y = (0.5 + 0.4 * std::cos(t * (0.15 + 0.2 * hash01(i, 2)) + i * 2.3)) * h;
            const double period = 2 + 2 * hash01(i, 3);
            const double glow = 0.3 + 0.7 * std::pow(std::sin(M_PI * wrap(t / period + hash01(i, 4))), 2);
            const double r = w * 0.012;
            QRadialGradient g(QPointF(x, y), r);
            g.setColorAt(0, QColor(230, 255, 140, int(255 * glow)));
            g.setColorAt(0.3, QColor(190, 255, 90, int(160 * glow)));
            g.setColorAt(1, QColor(160, 255, 60, 0));
            p.setBrush(g);
            p.drawEllipse(QPointF(x, y), r, r);
        }
    }
    p.end();
    return out;
}

// ---- masks ---------------------------------------------------------------------------------

QPainterPath CatalogueArt::maskPath(const QString &name, const QRectF &r)
{
    QPainterPath path;
    const QPointF c = r.center();
    const double w = r.width();
    const double h = r.height();
    auto polygon = [&](int corners, double startDegrees, double inner) {
        QPolygonF points;
        const int n = inner > 0 ? corners * 2 : corners;
        for (int i = 0; i < n; ++i) {
            const double angle = qDegreesToRadians(startDegrees + 360.0 * i / n);
            const double k = (inner > 0 && i % 2 == 1) ? inner : 1.0;
            points << QPointF(c.x() + std::cos(angle) * w / 2 * k, c.y() + std::sin(angle) * h / 2 * k);
        }
        path.addPolygon(points);
        path.closeSubpath();
    };
    if (name == Codes::MaskCircle || name == Codes::MaskSoftCircle) {
        path.addEllipse(r);
    } else if (name == Codes::MaskRounded) {
        path.addRoundedRect(r, w * 0.25, h * 0.25);
    } else if (name == Codes::MaskHeart) {
        const double x = r.x();
        const double y = r.y();
        path.moveTo(x + w * 0.5, y + h * 0.95);
        path.cubicTo(x + w * 0.1, y + h * 0.68, x - w * 0.02, y + h * 0.38, x + w * 0.12, y + h * 0.18);
        path.cubicTo(x + w * 0.26, y + h * 0.0, x + w * 0.46, y + h * 0.06, x + w * 0.5, y + h * 0.24);
        path.cubicTo(x + w * 0.54, y + h * 0.06, x + w * 0.74, y + h * 0.0, x + w * 0.88, y + h * 0.18);
        path.cubicTo(x + w * 1.02, y + h * 0.38, x + w * 0.9, y + h * 0.68, x + w * 0.5, y + h * 0.95);
        path.closeSubpath();
    } else if (name == Codes::MaskStar) {
        polygon(5, -90, 0.42);
    } else if (name == Codes::MaskHexagon) {
        polygon(6, 0, 0);
    } else if (name == Codes::MaskDiamond) {
        polygon(4, -90, 0);
    } else if (name == Codes::MaskTriangle) {
        QPolygonF points{QPointF(c.x(), r.top()), QPointF(r.right(), r.bottom()), QPointF(r.left(), r.bottom())};
        path.addPolygon(points);
        path.closeSubpath();
    } else if (name == Codes::MaskCloud) {
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(QRectF(r.x() + w * 0.08, r.y() + h * 0.5, w * 0.84, h * 0.36), h * 0.18, h * 0.18);
        path.addEllipse(QPointF(r.x() + w * 0.3, r.y() + h * 0.52), w * 0.2, h * 0.22);
        path.addEllipse(QPointF(r.x() + w * 0.55, r.y() + h * 0.4), w * 0.25, h * 0.28);
        path.addEllipse(QPointF(r.x() + w * 0.75, r.y() + h * 0.56), w * 0.17, h * 0.19);
        path = path.simplified();
    } else if (name == Codes::MaskFlower) {
        path.setFillRule(Qt::WindingFill);
        for (int i = 0; i < 6; ++i) {
            const double angle = qDegreesToRadians(60.0 * i - 90);
            path.addEllipse(QPointF(c.x() + std::cos(angle) * w * 0.27, c.y() + std::sin(angle) * h * 0.27), w * 0.22, h * 0.22);
        }
        path.addEllipse(c, w * 0.25, h * 0.25);
        path = path.simplified();
    }
    return path;
}

QImage CatalogueArt::maskImage(const QString &name, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(1, 1, side - 2, side - 2);
    if (name == Codes::MaskSoftCircle) {
        QRadialGradient g(bounds.center(), side / 2.0);
        g.setColorAt(0, Qt::white);
        g.setColorAt(2.0 / 3.0, Qt::white);
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(bounds);
    } else {
        p.fillPath(maskPath(name, bounds), Qt::white);
    }
    return image;
}

QImage CatalogueArt::masked(const QImage &image, const QString &name)
{
    if (name.isEmpty())
        return argb(image);
    const int side = std::min(image.width(), image.height());
    const QImage mask = maskImage(name, 256).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const QPointF origin((image.width() - side) / 2.0, (image.height() - side) / 2.0);
    p.drawImage(origin, mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.drawImage(QPointF(0, 0), image);
    p.end();
    return out.convertToFormat(QImage::Format_ARGB32);
}

// ---- motions ---------------------------------------------------------------------------------

QImage CatalogueArt::motionTile(const QImage &image, int code)
{
    QImage out = argb(image);
    const double w = out.width();
    const double h = out.height();
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(out.rect(), QColor(0, 0, 0, 90));
    const double stroke = std::max(2.0, w / 30);
    const QPointF c(w / 2, h / 2);
    auto frame = [&](double scale, int alpha) {
        p.setPen(QPen(QColor(255, 255, 255, alpha), stroke * 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(c.x() - w * scale / 2, c.y() - h * scale / 2, w * scale, h * scale));
    };
    switch (code) {
    case Codes::MotionNone: {
        p.setPen(QPen(Qt::white, stroke));
        const double r = h * 0.28;
        p.drawEllipse(c, r, r);
        p.drawLine(QPointF(c.x() - r * 0.7, c.y() + r * 0.7), QPointF(c.x() + r * 0.7, c.y() - r * 0.7));
        break;
    }
    case Codes::MotionZoomIn:
        frame(0.45, 255);
        drawArrow(p, c + QPointF(w * 0.14, h * 0.14), c + QPointF(w * 0.38, h * 0.36), stroke);
        drawArrow(p, c - QPointF(w * 0.14, h * 0.14), c - QPointF(w * 0.38, h * 0.36), stroke);
        break;
    case Codes::MotionZoomOut:
        frame(0.45, 255);
        drawArrow(p, c + QPointF(w * 0.4, h * 0.38), c + QPointF(w * 0.17, h * 0.17), stroke);
        drawArrow(p, c - QPointF(w * 0.4, h * 0.38), c - QPointF(w * 0.17, h * 0.17), stroke);
        break;
    case Codes::MotionPanLeft:
        drawArrow(p, QPointF(w * 0.8, h / 2), QPointF(w * 0.2, h / 2), stroke);
        break;
    case Codes::MotionPanRight:
        drawArrow(p, QPointF(w * 0.2, h / 2), QPointF(w * 0.8, h / 2), stroke);
        break;
    case Codes::MotionPanUp:
        drawArrow(p, QPointF(w / 2, h * 0.82), QPointF(w / 2, h * 0.18), stroke);
        break;
    case Codes::MotionPanDown:
        drawArrow(p, QPointF(w / 2, h * 0.18), QPointF(w / 2, h * 0.82), stroke);
        break;
    case Codes::MotionFadeIn: {
        QLinearGradient g(0, 0, w, 0);
        g.setColorAt(0, QColor(0, 0, 0, 230));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(out.rect(), g);
        break;
    }
    case Codes::MotionPopIn:
        frame(0.25, 255);
        frame(0.55, 170);
        frame(0.85, 90);
        break;
    case Codes::MotionSlideInLeft:
        frame(0.5, 255);
        drawArrow(p, QPointF(w * 0.02, h / 2), QPointF(w * 0.3, h / 2), stroke);
        break;
    case Codes::MotionSlideInBottom:
        frame(0.5, 255);
        drawArrow(p, QPointF(w / 2, h * 0.98), QPointF(w / 2, h * 0.78), stroke);
        break;
    case Codes::MotionSpinIn: {
        p.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
        const double r = h * 0.3;
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, 270 * 16);
        drawArrow(p, QPointF(c.x() + r, c.y() + r * 0.2), QPointF(c.x() + r * 0.98, c.y() - r * 0.05), stroke);
        break;
    }
    case Codes::MotionPulse: {
        p.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF beat{QPointF(w * 0.1, h * 0.55), QPointF(w * 0.35, h * 0.55), QPointF(w * 0.43, h * 0.3),
                       QPointF(w * 0.52, h * 0.75), QPointF(w * 0.6, h * 0.45), QPointF(w * 0.66, h * 0.55),
                       QPointF(w * 0.9, h * 0.55)};
        p.drawPolyline(beat);
        break;
    }
    default:
        break;
    }
    p.end();
    return out;
}

// ---- texts -------------------------------------------------------------------------------------

QImage CatalogueArt::textBackground(const QString &name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QSizeF s(size);
    const double w = s.width();
    const double h = s.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (name == Codes::TextBgLowerThird) {
        const QRectF bar = frameRectFromFractions(QRectF(0.05, 0.06, 0.55, 0.18), s);
        p.setBrush(QColor(0x1B, 0x3A, 0x6B, 230));
        p.drawRoundedRect(bar, h * 0.012, h * 0.012);
        p.setBrush(QColor(0x4F, 0xC3, 0xF7));
        p.drawRect(QRectF(bar.left(), bar.top(), w * 0.012, bar.height()));
    } else if (name == Codes::TextBgBanner) {
        const QRectF bar = frameRectFromFractions(QRectF(0.0, 0.38, 1.0, 0.24), s);
        p.setBrush(QColor(0xD3, 0x2F, 0x2F, 240));
        p.drawRect(bar);
        p.setBrush(QColor(0x9A, 0x1B, 0x1B, 240));
        p.drawRect(QRectF(bar.left(), bar.bottom() - bar.height() * 0.12, bar.width(), bar.height() * 0.12));
    } else if (name == Codes::TextBgRibbon) {
        const QRectF band = frameRectFromFractions(QRectF(0.2, 0.42, 0.6, 0.16), s);
        const double notch = band.height() * 0.5;
        for (const double side : {-1.0, 1.0}) {
            const double edge = side < 0 ? band.left() : band.right();
            QPolygonF tail{QPointF(edge, band.top() + band.height() * 0.25),
                           QPointF(edge + side * w * 0.1, band.top() + band.height() * 0.25),
                           QPointF(edge + side * (w * 0.1 - notch), band.center().y() + band.height() * 0.25),
                           QPointF(edge + side * w * 0.1, band.bottom() + band.height() * 0.25),
                           QPointF(edge, band.bottom() + band.height() * 0.25)};
            p.setBrush(QColor(0xB8, 0x86, 0x0B));
            p.drawPolygon(tail);
        }
        p.setBrush(QColor(0xE9, 0xB9, 0x49));
        p.drawRect(band);
    } else if (name == Codes::TextBgBubble) {
        const QRectF bubble = frameRectFromFractions(QRectF(0.25, 0.45, 0.5, 0.3), s);
        QPainterPath path;
        path.addRoundedRect(bubble, h * 0.06, h * 0.06);
        QPolygonF tail{QPointF(bubble.left() + bubble.width() * 0.15, bubble.bottom() - 2),
                       QPointF(bubble.left() + bubble.width() * 0.05, bubble.bottom() + h * 0.1),
                       QPointF(bubble.left() + bubble.width() * 0.32, bubble.bottom() - 2)};
        path.addPolygon(tail);
        p.setBrush(QColor(255, 255, 255, 245));
        p.drawPath(path.simplified());
    } else if (name == Codes::TextBgLetterbox) {
        p.setBrush(Qt::black);
        p.drawRect(QRectF(0, 0, w, h * 0.12));
        p.drawRect(QRectF(0, h * 0.88, w, h * 0.12));
    } else if (name == Codes::TextBgTag) {
        const QRectF tag = frameRectFromFractions(QRectF(0.3, 0.4, 0.4, 0.2), s);
        QPainterPath path;
        path.moveTo(tag.left() + tag.height() * 0.5, tag.top());
        path.lineTo(tag.right(), tag.top());
        path.lineTo(tag.right(), tag.bottom());
        path.lineTo(tag.left() + tag.height() * 0.5, tag.bottom());
        path.lineTo(tag.left(), tag.center().y());
        path.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(tag.left() + tag.height() * 0.45, tag.center().y()), tag.height() * 0.09, tag.height() * 0.09);
        p.setBrush(QColor(0x00, 0x89, 0x7B, 245));
        p.drawPath(path.subtracted(hole));
    } else if (name == Codes::TextBgFrame) {
        const QRectF box = frameRectFromFractions(QRectF(0.15, 0.3, 0.7, 0.4), s);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRect(box);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, std::max(2.0, w / 320)));
        p.drawRect(box.adjusted(w * 0.01, w * 0.01, -w * 0.01, -w * 0.01));
    }
    p.end();
    return image;
}

QImage CatalogueArt::withText(const QImage &image, const QString &backgroundName, const QVariantList &elements)
{
    QImage out = argb(image);
    const QSizeF size(out.size());
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!backgroundName.isEmpty())
        p.drawImage(QRectF(QPointF(0, 0), size), textBackground(backgroundName, out.size()));
    const double scale = size.width() / 1280.0;
    for (const QVariant &entry : elements) {
        const QVariantMap element = entry.toMap();
        const QRectF frame = frameRectFromFractions(parseFrame(element.value(QStringLiteral("frame")).toString()), size);
        QFont font(element.value(QStringLiteral("fontName"), QStringLiteral("Arial")).toString());
        font.setPixelSize(std::max(1, int(element.value(QStringLiteral("fontSize"), 40.0).toDouble() * scale + 0.5)));
        font.setBold(element.value(QStringLiteral("isBoldFont")).toBool());
        font.setItalic(element.value(QStringLiteral("isItalicFont")).toBool());
        font.setUnderline(element.value(QStringLiteral("haveUnderLine")).toBool());
        const QString mode = element.value(QStringLiteral("alignmentMode"), QStringLiteral("center")).toString();
        Qt::Alignment alignment = Qt::AlignVCenter;
        alignment |= mode == QLatin1String("left") ? Qt::AlignLeft : mode == QLatin1String("right") ? Qt::AlignRight : Qt::AlignHCenter;
        const double radius = element.value(QStringLiteral("bgRadius")).toDouble() * scale;
        if (radius > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 140));
            p.drawRoundedRect(frame, radius, radius);
        }
        const QString text = element.value(QStringLiteral("text")).toString();
        p.setFont(font);
        if (element.value(QStringLiteral("textShadow")).toBool()) {
            p.setPen(QColor(0, 0, 0, 150));
            const double offset = std::max(1.0, 3 * scale);
            p.drawText(frame.translated(offset, offset), int(alignment), text);
        }
        p.setPen(QColor::fromString(element.value(QStringLiteral("color"), QStringLiteral("#FFFFFF")).toString()));
        p.drawText(frame, int(alignment), text);
    }
    p.end();
    return out;
}
