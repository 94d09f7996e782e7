#pragma once

#include <QSize>
#include <QString>

class QPainter;

/**
 * @brief The animated overlays (QMAVEffectCodes overlay names), drawn in code.
 *
 * Each overlay is a function of the time since its item began: particles
 * take their places, sizes and phases from a hash of their index, so every
 * frame can be drawn on its own, in any order, and always looks the same.
 * Sizes are fractions of the frame's width, speeds of its height per second.
 * An unknown name draws nothing. Stateless; any thread.
 */
class QMAVOverlayRenderer
{
public:
    /** @brief Draws overlay @p sourceName over a picture of @p size, @p seconds after the overlay began. */
    static void paint(const QString &sourceName, QPainter &painter, QSize size, double seconds);

private:
    static void snow(QPainter &p, double w, double h, double t);
    static void rain(QPainter &p, double w, double h, double t);
    static void bokeh(QPainter &p, double w, double h, double t);
    static void confetti(QPainter &p, double w, double h, double t);
    static void hearts(QPainter &p, double w, double h, double t);
    static void sparkles(QPainter &p, double w, double h, double t);
    static void bubbles(QPainter &p, double w, double h, double t);
    static void lightLeak(QPainter &p, double w, double h, double t);
    static void oldFilm(QPainter &p, double w, double h, double t);
    static void fireflies(QPainter &p, double w, double h, double t);
};
