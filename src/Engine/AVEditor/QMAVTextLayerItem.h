#pragma once

#include "Engine/AVEditor/QMAVBaseStackItem.h"
#include "Engine/AVEditor/QMAVTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

class QMAVTextItem;

/**
 * @brief One text layer of a title (an element of QMAVRichTextItem::textArray).
 *
 * `fontName`, `fontSize`, `isBoldFont`, `isItalicFont` and `haveUnderLine`
 * are the named style; setting any of them also rebuilds `font`. `font` can
 * be set on its own (the system font panel does), which leaves the named
 * fields as they were. `attributes` is the character format the text is
 * drawn with: `font`, `color` and the underline. `alignmentMode` is the stored
 * name of a QMAVTextAlignment; `textShadow` draws a soft
 * shadow under the text; `bgRadius` is the corner radius of the text's
 * background in points. The layer follows the title's place on the timeline.
 */
class QMAVTextLayerItem : public QMAVBaseStackItem
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMAVTextLayerItem");

    QMAVTextLayerItem();

    /** @brief A layer of the template element @p element, its frame scaled to the current picture. */
    static std::shared_ptr<QMAVTextLayerItem> initWithTextItem(const QMAVTextItem &element);
    static std::shared_ptr<QMAVTextLayerItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::None; }
    QString archiveClassName() const override { return kArchiveClassName; }

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; bumpRevision(); }
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &fontName);
    double fontSize() const { return m_fontSize; }
    static constexpr double kMaximumFontSize = 1000.0;
    /** @brief Points; a size not above 0 or above kMaximumFontSize is refused. */
    void setFontSize(double fontSize);
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; bumpRevision(); }
    QColor color() const { return m_color; }
    /** @brief An invalid colour is refused. */
    void setColor(const QColor &color);
    bool isBoldFont() const { return m_isBoldFont; }
    void setIsBoldFont(bool bold);
    bool isItalicFont() const { return m_isItalicFont; }
    void setIsItalicFont(bool italic);
    bool haveUnderLine() const { return m_haveUnderLine; }
    void setHaveUnderLine(bool underline);
    QString alignmentMode() const { return m_alignmentMode; }
    /** @brief The alignment `alignmentMode` names. */
    QMAVTextAlignment alignment() const
    {
        return parseTextAlignment(m_alignmentMode).value_or(QMAVTextAlignment::Center);
    }
    /** @brief A mode that is not the name of a QMAVTextAlignment is refused. */
    void setAlignmentMode(const QString &mode);
    bool textShadow() const { return m_textShadow; }
    void setTextShadow(bool shadow) { m_textShadow = shadow; bumpRevision(); }
    double bgRadius() const { return m_bgRadius; }
    void setBgRadius(double radius);

    QTextCharFormat attributes() const;

    static bool isAlignmentMode(const QString &mode);

    void encodeWithCoder(KeyedArchiver &coder) const override;

protected:
    QMAVTextLayerItem(const QMAVTextLayerItem &other) = default;
    QMAVTextLayerItem &operator=(const QMAVTextLayerItem &other) = default;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;
    void decodeWithCoder(const KeyedUnarchiver &coder) override;

private:
    void rebuildFont();

    QString m_text;
    QString m_fontName = QStringLiteral("Arial");
    double m_fontSize = 40.0;
    QFont m_font;
    QColor m_color = Qt::white;
    bool m_isBoldFont = false;
    bool m_isItalicFont = false;
    bool m_haveUnderLine = false;
    QString m_alignmentMode = textAlignmentName(QMAVTextAlignment::Center);
    bool m_textShadow = false;
    double m_bgRadius = 0.0;
};
