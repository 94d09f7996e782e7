#pragma once

#include <QString>

// The keys of the template catalogues' dictionaries (the property lists of the
// resource folder's "Templates" folder, the cached animation list and the
// choice lists of the edit panels). They are the catalogues' format: never
// rename one. The template store's entities and the text element of a title
// template read them.
namespace QMAVCatalogueKeys {

// Every template.
inline const QString title = QStringLiteral("title");
inline const QString imageName = QStringLiteral("imageName");
inline const QString previewPath = QStringLiteral("previewPath");
inline const QString resourceIndex = QStringLiteral("resourceIndex");

// Overlay, mask and animation templates.
inline const QString sourceName = QStringLiteral("sourceName");

// Filter, transition and motion templates.
inline const QString filterType = QStringLiteral("filterType");
inline const QString transitionType = QStringLiteral("transitionType");
inline const QString motionType = QStringLiteral("motionType");

// Text templates.
inline const QString textArray = QStringLiteral("textArray");
inline const QString textBgImageName = QStringLiteral("textBgImageName");

// Animation clips.
inline const QString downFileUrl = QStringLiteral("downFileUrl");
inline const QString videoFormat = QStringLiteral("videoFormat");
inline const QString videoSize = QStringLiteral("videoSize");
inline const QString smallThumbnailPath = QStringLiteral("smallThumbnailPath");
inline const QString duration = QStringLiteral("duration");
inline const QString checkLocalFile = QStringLiteral("checkLocalFile");

// Choice tiles of the edit panels.
inline const QString selected = QStringLiteral("selected");

// The elements of a text template's "textArray".
inline const QString text = QStringLiteral("text");
inline const QString fontName = QStringLiteral("fontName");
inline const QString fontSize = QStringLiteral("fontSize");
inline const QString color = QStringLiteral("color");
inline const QString isBoldFont = QStringLiteral("isBoldFont");
inline const QString isItalicFont = QStringLiteral("isItalicFont");
inline const QString haveUnderLine = QStringLiteral("haveUnderLine");
inline const QString alignmentMode = QStringLiteral("alignmentMode");
inline const QString textShadow = QStringLiteral("textShadow");
inline const QString bgRadius = QStringLiteral("bgRadius");
inline const QString animationType = QStringLiteral("animationType");
inline const QString frame = QStringLiteral("frame");

} // namespace QMAVCatalogueKeys
