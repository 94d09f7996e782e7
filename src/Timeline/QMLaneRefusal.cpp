/*
 * Builds the refusal texts shown over the rows, from language keys read through
 * AppSettings::GetAppLang, with replace() filling the {0} and {1} placeholders. rowTakesKey()
 * feeds rowTakesText(), which fills refusedRowText(). notAddedText() falls back to
 * refusedRowText() for a file whose bytes pass the check, and refusedAddText() reaches
 * notAddedText() only for bad media of a media kind.
 */
#include "Timeline/QMLaneRefusal.h"

#include "Model/QMMediaCheck.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"

#include <QFileInfo>

QString QMLaneRefusal::rowTakesKey(QMAVTrackCode code)
{
    switch (code) {
    case QMAVTrackCode::MainVideo: return QStringLiteral("lane_takes_main");
    case QMAVTrackCode::OverlayPicture: return QStringLiteral("lane_takes_picture");
    case QMAVTrackCode::Audio: return QStringLiteral("lane_takes_audio");
    case QMAVTrackCode::Text: return QStringLiteral("lane_takes_text");
    case QMAVTrackCode::Filter: return QStringLiteral("lane_takes_filter");
    case QMAVTrackCode::Overlay: return QStringLiteral("lane_takes_overlay");
    // A code that forms no row gets an empty key, so rowTakesText() returns empty without a
    // lookup.
    default: return {};
    }
}

QString QMLaneRefusal::rowTakesText(QMAVTrackCode code)
{
    const QString key = rowTakesKey(code);
    return key.isEmpty() ? QString() : AppSettings::GetAppLang(key);
}

QString QMLaneRefusal::refusedRowText(QMAVTrackCode code)
{
    // For a code with no row, {0} is replaced by an empty text.
    return AppSettings::GetAppLang(QStringLiteral("drop_refused_row")).replace(QStringLiteral("{0}"), rowTakesText(code));
}

QString QMLaneRefusal::refusedBelowRowsText()
{
    return AppSettings::GetAppLang(QStringLiteral("drop_refused_below_rows"));
}

QString QMLaneRefusal::notAddedText(const QString &path, QMAVTrackCode code)
{
    // The rows take some extensions the library keeps no record of ("3gp"): only the bytes are judged here.
    const QMMediaCheck::Answer checked = QMMediaCheck::check(path, false);
    // A usable file means the row's kind, not the file, is the reason for the refusal.
    if (checked.usable())
        return refusedRowText(code);
    return AppSettings::GetAppLang(QStringLiteral("drop_refused_file"))
        .replace(QStringLiteral("{0}"), QFileInfo(path).fileName())
        .replace(QStringLiteral("{1}"), checked.reason());
}

QString QMLaneRefusal::refusedAddText(const QMEditResult &refused, const QVariantMap &userInfo)
{
    // A missing main clip has its own text, while a missing file and a missing template give none;
    // only Unspecified goes on to the media check.
    switch (refused.cause()) {
    case QMEditResult::Cause::NoMainClip:
        return AppSettings::GetAppLang(QStringLiteral("transition_needs_clip"));
    case QMEditResult::Cause::MissingFile:
    case QMEditResult::Cause::NoTemplate:
        return {};
    case QMEditResult::Cause::Unspecified:
        break;
    }
    // Only main video, overlay picture and audio count as media, and only a BadMedia refusal of
    // one of them names the file.
    const QMAVTrackCode code = trackCodeFromValue(userInfo.value(NotificationKeys::resourceType).toULongLong());
    const bool media = code == QMAVTrackCode::MainVideo || code == QMAVTrackCode::OverlayPicture
        || code == QMAVTrackCode::Audio;
    if (refused.refusal() != QMEditResult::Refusal::BadMedia || !media)
        return {};
    return notAddedText(userInfo.value(NotificationKeys::resourcePath).toString(), code);
}

QString QMLaneRefusal::refusedCopyText(const QMEditResult &copied)
{
    // Only a NoTemplate cause gives a text.
    return copied.cause() == QMEditResult::Cause::NoTemplate ? AppSettings::GetAppLang(QStringLiteral("copy_no_template"))
                                                             : QString();
}
