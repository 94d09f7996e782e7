#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

/**
 * @brief A tick-drawing layer: a dark band with a base line near its top and a
 * tick every 12 points from x = 64 hanging from it, a label of lineScale × i
 * under every fifth tick.
 *
 * The ruler keeps one current (bounds, scale, the need to be drawn again) but
 * places it in no view, as in the editor's layout; drawInContext() draws it
 * into any painter. The labels are the layer's text layers: made anew at every
 * drawing and kept in subTextLayers(). Main thread only.
 */
class QMLineLayer
{
public:
    /** @brief Tick lengths of the layer: every tenth tick, every other fifth, the rest. */
    static constexpr int kTenthTickLength = 18;
    static constexpr int kFifthTickLength = 15;

    /** @brief One label of the layer: its text, its centre and its size in "Arial" 11. */
    struct TextLayer
    {
        QString text;
        QPointF position;
        QSizeF bounds;
    };

    static QColor fillColor();
    static QColor strokeColor();

    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF &bounds) { m_bounds = bounds; }
    double lineScale() const { return m_lineScale; }
    void setLineScale(double lineScale);

    /** @brief Marks the layer for drawing again. */
    void setNeedsDisplay() { m_needsDisplay = true; }
    bool needsDisplay() const { return m_needsDisplay; }

    /** @brief Draws the layer into @p painter (layer coordinates) and makes its labels anew. */
    void drawInContext(QPainter &painter);
    /** @brief The labels of the last drawing. */
    const QList<TextLayer> &subTextLayers() const { return m_subTextLayers; }

private:
    QRectF m_bounds;
    double m_lineScale = 1.0;
    bool m_needsDisplay = false;
    QList<TextLayer> m_subTextLayers;
};
