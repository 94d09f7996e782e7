#pragma once

#include <QString>

/**
 * Keys of the program's settings in the user defaults, spelt exactly as they
 * are stored (some misspellings and the blank ending "finstLunch " are part of
 * the stored format and must stay). Each constant is named after its text.
 */
namespace UserDefaultKeys {
/** Text: auto-save interval in minutes. */
inline const QString KSaveTime = QStringLiteral("KSaveTime");
/** BOOL: closing the main window quits the program. */
inline const QString KExitProgram = QStringLiteral("KExitProgram");
/** Text: path of the auto-saved untitled project to offer at the next start; empty for none. */
inline const QString KDefoultSaveFilePath = QStringLiteral("KDefoultSaveFilePath");
/** Integer: ratio code of new projects, -1 for none. */
inline const QString KFrameRatio = QStringLiteral("KFrameRatio");
/** Text: interface language code. */
inline const QString userdefaultAppLanguage = QStringLiteral("userdefaultAppLanguage");
/** BOOL: the first launch has not been handled yet. The key ends with a blank. */
inline const QString finstLunch = QStringLiteral("finstLunch ");
/** Integer 0..100: preview volume in percent. */
inline const QString playVolum = QStringLiteral("playVolum");
/** Text: the folder media were last imported from. */
inline const QString KLastImportFolder = QStringLiteral("KLastImportFolder");
/** Array of texts: the files exports were writing when the program last ran; emptied as each export ends. */
inline const QString KExportsWriting = QStringLiteral("KExportsWriting");
/** Keyed-archive data of an array of texts: recent project paths. */
inline const QString FileLists = QStringLiteral("FileLists");
} // namespace UserDefaultKeys
