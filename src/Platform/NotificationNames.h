/*
 * Fixed names for notifications on the bus and fixed keys for their userInfo maps. Each constant
 * is a QString whose text matches its identifier character for character, apart from the trailing
 * blank in AddMaxTime. Because the constants are inline, every file that includes this header uses
 * the same object. all() gathers the names into one list for checks; the keys in NotificationKeys
 * are not part of that list. A name that no observer has registered is dropped by
 * NotificationCenter::deliver without any error.
 */
#pragma once

#include <QString>
#include <QStringList>

// The names on the notification bus and the keys of their userInfo maps. The
// texts are fixed: other parts of the program and saved state rely on them as
// they stand, odd spellings included. Use the constants, never a literal, so a
// typo fails to compile.

namespace NotificationNames {

// Timeline, lanes, panels, preview and libraries.
inline const QString NtificationCancelItemSelected = QStringLiteral("NtificationCancelItemSelected");
// The constants keep their spellings exactly. Correcting one would change the text on the bus, and
// observers registered with the old text would stop matching.
inline const QString NtificationDeleteItemSelected = QStringLiteral("NtificationDeleteItemSelected");
inline const QString KNtificationTrimItemSelected = QStringLiteral("KNtificationTrimItemSelected");
inline const QString KNtificationCutItemSelected = QStringLiteral("KNtificationCutItemSelected");
inline const QString KNotificationEditGuassFile = QStringLiteral("KNotificationEditGuassFile");
inline const QString KNotificationEditFile = QStringLiteral("KNotificationEditFile");
inline const QString KNotificationEndEdit = QStringLiteral("KNotificationEndEdit");
inline const QString NotificationTimeShaftSkip = QStringLiteral("NotificationTimeShaftSkip");
inline const QString NotificationTrackCopy = QStringLiteral("NotificationTrackCopy");
inline const QString NotificationTrackPaste = QStringLiteral("NotificationTrackPaste");
inline const QString NtificationSureExport = QStringLiteral("NtificationSureExport");
inline const QString NotificationAddVideoFile = QStringLiteral("NotificationAddVideoFile");
inline const QString NotifacationSeparateAudio = QStringLiteral("NotifacationSeparateAudio");
inline const QString NotifacationTrackScrollEnd = QStringLiteral("NotifacationTrackScrollEnd");
inline const QString NotificationDragEnded = QStringLiteral("NotificationDragEnded");
inline const QString KNotificationEditReloadVideo = QStringLiteral("KNotificationEditReloadVideo");
inline const QString KNotificationEditReloadAudio = QStringLiteral("KNotificationEditReloadAudio");
inline const QString NotificationAddToTrack = QStringLiteral("NotificationAddToTrack");
inline const QString NotificationReloadResource = QStringLiteral("NotificationReloadResource");
inline const QString NotificationDeleteLibary = QStringLiteral("NotificationDeleteLibary");
inline const QString NotificationLangrageChange = QStringLiteral("NotificationLangrageChange");
inline const QString NotificationUpdatePreviewRatio = QStringLiteral("NotificationUpdatePreviewRatio");
inline const QString OpenFileRelaodTrackView = QStringLiteral("OpenFileRelaodTrackView");
inline const QString NotificationEidtText = QStringLiteral("NotificationEidtText");
inline const QString NotificationEidtTextChange = QStringLiteral("NotificationEidtTextChange");
inline const QString NotificationAddImageAnimation = QStringLiteral("NotificationAddImageAnimation");
inline const QString NotificationAddImageMask = QStringLiteral("NotificationAddImageMask");
inline const QString NotificationEditReset = QStringLiteral("NotificationEditReset");
// Begins with a lower-case letter like its text; lookups compare the whole string and are
// case-sensitive.
inline const QString updatePlayer = QStringLiteral("updatePlayer");

// Grid view reports and the tile-wide selection commands.
inline const QString GVGridViewWillHoverItem = QStringLiteral("GVGridViewWillHoverItem");
// Names of this group begin with "GV". An observer registered under one name never receives posts
// made under a similar one.
inline const QString GVGridViewWillUnhoverItem = QStringLiteral("GVGridViewWillUnhoverItem");
inline const QString GVGridViewWillSelectItem = QStringLiteral("GVGridViewWillSelectItem");
inline const QString GVGridViewDidSelectItem = QStringLiteral("GVGridViewDidSelectItem");
inline const QString GVGridViewWillDeselectItem = QStringLiteral("GVGridViewWillDeselectItem");
inline const QString GVGridViewDidDeselectItem = QStringLiteral("GVGridViewDidDeselectItem");
inline const QString GVGridViewWillDeselectAllItems = QStringLiteral("GVGridViewWillDeselectAllItems");
inline const QString GVGridViewDidDeselectAllItems = QStringLiteral("GVGridViewDidDeselectAllItems");
inline const QString GVGridViewDidClickItem = QStringLiteral("GVGridViewDidClickItem");
inline const QString GVGridViewDidDoubleClickItem = QStringLiteral("GVGridViewDidDoubleClickItem");
inline const QString GVGridViewRightMouseButtonClickedOnItem = QStringLiteral("GVGridViewRightMouseButtonClickedOnItem");
inline const QString GVGridViewDeSelectAllItems = QStringLiteral("GVGridViewDeSelectAllItems");
// A constant added to either group also has to be added to all(); otherwise checks against that
// list treat it as unknown.
inline const QString GVGridViewSelectAllItems = QStringLiteral("GVGridViewSelectAllItems");

/** @brief Every name above, for checks that the bus carries no unknown names. */
inline const QStringList &all()
{
    // A function-local static, built on the first call in a way that is safe across threads. It
    // lists the names in the order they are declared above.
    static const QStringList names{
        NtificationCancelItemSelected,
        NtificationDeleteItemSelected,
        KNtificationTrimItemSelected,
        KNtificationCutItemSelected,
        KNotificationEditGuassFile,
        KNotificationEditFile,
        KNotificationEndEdit,
        NotificationTimeShaftSkip,
        NotificationTrackCopy,
        NotificationTrackPaste,
        NtificationSureExport,
        NotificationAddVideoFile,
        NotifacationSeparateAudio,
        NotifacationTrackScrollEnd,
        NotificationDragEnded,
        KNotificationEditReloadVideo,
        KNotificationEditReloadAudio,
        NotificationAddToTrack,
        NotificationReloadResource,
        NotificationDeleteLibary,
        NotificationLangrageChange,
        NotificationUpdatePreviewRatio,
        OpenFileRelaodTrackView,
        NotificationEidtText,
        NotificationEidtTextChange,
        NotificationAddImageAnimation,
        NotificationAddImageMask,
        NotificationEditReset,
        updatePlayer,
        GVGridViewWillHoverItem,
        GVGridViewWillUnhoverItem,
        GVGridViewWillSelectItem,
        GVGridViewDidSelectItem,
        GVGridViewWillDeselectItem,
        GVGridViewDidDeselectItem,
        GVGridViewWillDeselectAllItems,
        GVGridViewDidDeselectAllItems,
        GVGridViewDidClickItem,
        GVGridViewDidDoubleClickItem,
        GVGridViewRightMouseButtonClickedOnItem,
        GVGridViewDeSelectAllItems,
        GVGridViewSelectAllItems,
    };
    // Returns a reference to the single list, so callers share it without copying.
    return names;
}

} // namespace NotificationNames

namespace NotificationKeys {

// These keys index a notification's userInfo map. The poster and the handler must use the same
// constant for a value to be found.
inline const QString SkipTrackTimePoint = QStringLiteral("SkipTrackTimePoint");
// The key ends with a blank.
inline const QString AddMaxTime = QStringLiteral("AddMaxTime ");
// Starts with a lower-case letter like its text, as do the three resource keys below.
inline const QString newFrame = QStringLiteral("newFrame");
inline const QString resourceType = QStringLiteral("resourceType");
inline const QString resourcePath = QStringLiteral("resourcePath");
inline const QString resourceIndex = QStringLiteral("resourceIndex");
inline const QString gridViewItemIndex = QStringLiteral("gridViewItemIndex");
// Shares its text with no name in all(); it is used only as a key and is not covered by that
// list's checks.
inline const QString GVGridViewSelectedItems = QStringLiteral("GVGridViewSelectedItems");
// Like every key here, the full text has to match exactly; a lookup with a shortened form finds no
// value in the map.
inline const QString GVGridViewItemsIndexSetKey = QStringLiteral("GVGridViewItemsIndexSetKey");

} // namespace NotificationKeys
