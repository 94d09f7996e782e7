#pragma once

#include <QString>

// The keys under which engine items store their fields in a keyed archive
// (project files). They are part of the file format: never rename one; add new
// keys instead. Times are whole units of 1/600 s, rectangles and sizes are
// texts "{{x, y}, {w, h}}" and "{w, h}" with the C locale's decimal point,
// colours "#AARRGGBB".
namespace QMAVArchiveKeys {

// Every item.
inline const QString assetPath = QStringLiteral("assetPath");
inline const QString assetValid = QStringLiteral("assetValid");
inline const QString assetDurationAt600 = QStringLiteral("assetDurationAt600");
inline const QString assetHasVideo = QStringLiteral("assetHasVideo");
inline const QString assetHasAudio = QStringLiteral("assetHasAudio");
inline const QString assetIsStill = QStringLiteral("assetIsStill");
inline const QString assetNaturalSize = QStringLiteral("assetNaturalSize");
inline const QString assetRotationDegrees = QStringLiteral("assetRotationDegrees");
inline const QString trackID = QStringLiteral("trackID");
inline const QString startTimeAt600 = QStringLiteral("startTimeAt600");
inline const QString timeRangeStartAt600 = QStringLiteral("timeRangeStartAt600");
inline const QString timeRangeDurationAt600 = QStringLiteral("timeRangeDurationAt600");
inline const QString speed = QStringLiteral("speed");
/** @brief Written as false for readers that expect it; never read. */
inline const QString selected = QStringLiteral("selected");
inline const QString volume = QStringLiteral("volume");
inline const QString fadeIn = QStringLiteral("fadeIn");
inline const QString fadeOut = QStringLiteral("fadeOut");
inline const QString muted = QStringLiteral("muted");

// Main-track items.
inline const QString transitionType = QStringLiteral("transitionType");
inline const QString radians = QStringLiteral("radians");
inline const QString defaultRadians = QStringLiteral("defaultRadians");
inline const QString flipHorizontal = QStringLiteral("flipHorizontal");
inline const QString flipVertical = QStringLiteral("flipVertical");
inline const QString contrast = QStringLiteral("contrast");
inline const QString saturation = QStringLiteral("saturation");
inline const QString brightness = QStringLiteral("brightness");
inline const QString hue = QStringLiteral("hue");
inline const QString cropFrame = QStringLiteral("cropFrame");
inline const QString scaleSize = QStringLiteral("scaleSize");
inline const QString keepAspectRatio = QStringLiteral("keepAspectRatio");
inline const QString gaussAreas = QStringLiteral("gaussAreas");
inline const QString gaussLevel = QStringLiteral("gaussLevel");
inline const QString animationType = QStringLiteral("animationType");
inline const QString isSeparatedAudio = QStringLiteral("isSeparatedAudio");

// Stack items and text layers.
inline const QString frame = QStringLiteral("frame");
inline const QString maskImageName = QStringLiteral("maskImageName");
inline const QString imageName = QStringLiteral("imageName");
inline const QString text = QStringLiteral("text");
inline const QString fontName = QStringLiteral("fontName");
inline const QString fontSize = QStringLiteral("fontSize");
inline const QString font = QStringLiteral("font");
inline const QString color = QStringLiteral("color");
inline const QString isBoldFont = QStringLiteral("isBoldFont");
inline const QString isItalicFont = QStringLiteral("isItalicFont");
inline const QString haveUnderLine = QStringLiteral("haveUnderLine");
inline const QString alignmentMode = QStringLiteral("alignmentMode");
inline const QString textShadow = QStringLiteral("textShadow");
inline const QString bgRadius = QStringLiteral("bgRadius");

// Text, filter and overlay items.
inline const QString title = QStringLiteral("title");
inline const QString bgImageName = QStringLiteral("bgImageName");
inline const QString textArray = QStringLiteral("textArray");
inline const QString photoLayer = QStringLiteral("photoLayer");
inline const QString filterType = QStringLiteral("filterType");
inline const QString sourceName = QStringLiteral("sourceName");

} // namespace QMAVArchiveKeys
