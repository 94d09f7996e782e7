/*
 * Decides which panel and tabs an engine item gets, and formats control values as text. kindOf
 * sorts an item by its concrete class. controlsFor(item) adds the separated-audio flag of a main
 * video and passes both to controlsFor(kind), which fills a Controls. The remaining functions turn
 * numeric values into display strings, or return the fixed lists the text panel offers.
 */
#include "Panels/QMEditPanelRules.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"

#include <algorithm>
#include <cmath>

// The first cast that succeeds decides the kind. A null item fails every dynamic_cast and ends up
// as Other.
QMEditPanelRules::ItemKind QMEditPanelRules::kindOf(const QMAVBaseItem *item)
{
    if (dynamic_cast<const QMAVVideoItem *>(item))
        return ItemKind::MainVideo;
    if (dynamic_cast<const QMAVVideoStackItem *>(item))
        return ItemKind::OverlayVideo;
    if (dynamic_cast<const QMAVPhotoItem *>(item))
        return ItemKind::MainPhoto;
    if (dynamic_cast<const QMAVPhotoLayerItem *>(item))
        return ItemKind::PhotoLayer;
    if (dynamic_cast<const QMAVAudioItem *>(item))
        return ItemKind::Audio;
    if (dynamic_cast<const QMAVRichTextItem *>(item))
        return ItemKind::Title;
    return ItemKind::Other;
}

// Fields a case leaves unset keep the Controls defaults. Audio gets no tab keys and no right tab,
// and Other returns a Controls with Panel::None, no tabs and every flag false.
QMEditPanelRules::Controls QMEditPanelRules::controlsFor(ItemKind kind, bool separatedAudio)
{
    Controls c;
    switch (kind) {
    case ItemKind::MainVideo:
        c.panel = Panel::Video;
        c.leftTabKey = "video";
        c.rightTabKey = "audio";
        c.leftTab = TabContent::Adjustments;
        c.rightTab = TabContent::AudioArea;
        c.speedWritesItem = c.speedShown = true;
        // A main video whose sound went to an audio clip still has the audio tab on the right, but
        // it cannot be chosen.
        c.rightTabUsable = !separatedAudio;
        c.restoresTiming = true;
        break;
    case ItemKind::OverlayVideo:
        c.panel = Panel::Video;
        c.leftTabKey = "audio";
        c.rightTabKey = "mask";
        c.leftTab = TabContent::AudioArea;
        c.rightTab = TabContent::MaskChooser;
        c.speedShown = true;
        c.rightTabUsable = true;
        c.coverAtBinding = true;
        break;
    case ItemKind::MainPhoto:
        c.panel = Panel::Image;
        c.leftTabKey = "image";
        c.rightTabKey = "motion";
        c.leftTab = TabContent::Adjustments;
        c.rightTab = TabContent::MotionChooser;
        c.rightTabUsable = true;
        break;
    case ItemKind::PhotoLayer:
        c.panel = Panel::Image;
        c.leftTabKey = "motion";
        c.rightTabKey = "mask";
        c.leftTab = TabContent::MotionChooser;
        c.rightTab = TabContent::MaskChooser;
        c.rightTabUsable = true;
        c.coverAtBinding = true;
        break;
    case ItemKind::Audio:
        c.panel = Panel::Audio;
        c.leftTab = TabContent::AudioArea;
        c.speedWritesItem = c.speedShown = true;
        c.restoresTiming = true;
        break;
    case ItemKind::Title:
        c.panel = Panel::Text;
        c.leftTabKey = "motion";
        c.leftTab = TabContent::MotionChooser;
        c.rightTab = TabContent::TextStyle;
        c.rightTabUsable = true;
        break;
    case ItemKind::Other:
        break;
    }
    return c;
}

QMEditPanelRules::Controls QMEditPanelRules::controlsFor(const QMAVBaseItem *item)
{
    // Only a main video can report separated audio; for any other item video is null and false is
    // passed.
    const auto *video = dynamic_cast<const QMAVVideoItem *>(item);
    return controlsFor(kindOf(item), video && video->isSeparatedAudio());
}

QString QMEditPanelRules::speedText(double speed)
{
    // One decimal and an "x", e.g. 2.0 → "2.0x".
    return QString::asprintf("%0.1fx", speed);
}

QString QMEditPanelRules::scaledText(double value, double factor)
{
    // std::trunc cuts toward zero: 0.337 × 200 = 67.4 gives "67". A NaN or infinite product prints
    // "0" instead of being converted to qint64.
    const double scaled = std::trunc(value * factor);
    return QString::number(std::isfinite(scaled) ? qint64(scaled) : 0);
}

QString QMEditPanelRules::volumeText(double volume)
{
    // A volume of 0.5 reads "100" and 1.0 reads "200".
    return scaledText(volume, 200);
}

QString QMEditPanelRules::fadeText(double seconds)
{
    // Two decimals with no unit, e.g. 1.5 → "1.50".
    return QString::asprintf("%0.2f", seconds);
}

const QStringList &QMEditPanelRules::fontSizeList()
{
    // Built once on the first call and returned by reference after that. The entries rise from
    // "12" to "150".
    static const QStringList sizes{
        QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),  QStringLiteral("18"),  QStringLiteral("20"),
        QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),  QStringLiteral("28"),  QStringLiteral("32"),
        QStringLiteral("36"), QStringLiteral("40"), QStringLiteral("44"),  QStringLiteral("48"),  QStringLiteral("56"),
        QStringLiteral("62"), QStringLiteral("64"), QStringLiteral("68"),  QStringLiteral("72"),  QStringLiteral("80"),
        QStringLiteral("90"), QStringLiteral("100"), QStringLiteral("105"), QStringLiteral("125"), QStringLiteral("150"),
    };
    return sizes;
}

QString QMEditPanelRules::fontSizeText(double points)
{
    // With factor 1 this only truncates, e.g. 24.9 → "24".
    return scaledText(points, 1);
}

const QList<QColor> &QMEditPanelRules::namedColors()
{
    // Components are fractions 0…1. The last two greys sit at one third and two thirds.
    static const QList<QColor> colors{
        QColor::fromRgbF(1, 1, 1),          QColor::fromRgbF(0, 0, 1),   QColor::fromRgbF(1, 1, 0),
        QColor::fromRgbF(1, 0, 0),          QColor::fromRgbF(0, 0, 0),   QColor::fromRgbF(0.5, 0.5, 0.5),
        QColor::fromRgbF(0, 1, 0),          QColor::fromRgbF(0, 1, 1),   QColor::fromRgbF(1, 0, 1),
        QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3), QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3),
    };
    return colors;
}
