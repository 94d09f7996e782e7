#pragma once

#include "Engine/AVEditor/QMAVTextAlignment.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <memory>

class QMAVTextItem;
using QMAVTextItemPtr = std::shared_ptr<QMAVTextItem>;

/**
 * @brief One text element of a title template, as the template catalogue describes it.
 *
 * Made from a catalogue dictionary whose keys are the property names:
 * "text", "fontName", "fontSize" (points), "color" ("#RRGGBB" or
 * "#AARRGGBB"), "isBoldFont", "isItalicFont", "haveUnderLine",
 * "alignmentMode" (the name of a QMAVTextAlignment),
 * "textShadow", "bgRadius", "animationType" and "frame", a text
 * "{{x, y}, {w, h}}" in fractions of the picture (0–1, origin bottom left) so
 * that one template fits every frame ratio. A key that is missing or of
 * another type keeps the default. A title item (QMAVRichTextItem) turns each
 * element into a text layer (QMAVTextLayerItem).
 */
class QMAVTextItem
{
public:
    QMAVTextItem() = default;
    static QMAVTextItemPtr initWithDictionary(const QVariantMap &dictionary);

    QString text;
    QString fontName = QStringLiteral("Arial");
    double fontSize = 40.0;
    QColor color = Qt::white;
    bool isBoldFont = false;
    bool isItalicFont = false;
    bool haveUnderLine = false;
    QString alignmentMode = textAlignmentName(QMAVTextAlignment::Center);
    bool textShadow = false;
    double bgRadius = 0.0;
    int animationType = 0;
    /** @brief Fractions of the picture; the default is a band across the middle. */
    QRectF frame{0.1, 0.4, 0.8, 0.2};
};
