#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class QMCutEditView;
class QMGaussEditView;
class QWidget;

/**
 * @brief The edit panels of the main window, over its library area: which
 * panel is open and for which clip, and what opens, replaces and closes it.
 *
 * At most one panel is open; every opening removes the open one first. It
 * follows the notifications that ask for a panel ("KNotificationEditFile",
 * "KNtificationCutItemSelected", "KNotificationEditGuassFile") and those that
 * end an edit ("KNotificationEndEdit", a cleared selection, the edited clip
 * leaving the project). The crop and blur panels put the engine into its
 * single-item edit mode before they open. The panels themselves are made by
 * the loaders the layers above install (installLoaders at start); a panel
 * without its loader does not open. Main thread only.
 */
class QMEditPanelArea : public QObject
{
    Q_OBJECT
public:
    /** @brief The edit panels the area can show. */
    enum class Panel { None, Video, Image, Audio, Text, Cut, Gauss };
    Q_ENUM(Panel)
    /** @brief Makes the panel of one kind under @p host, bound to @p item; null when it cannot. */
    using Loader = std::function<QWidget *(QWidget *host, const QMAVBaseItemPtr &item)>;

    /** @brief Panels go over @p host, edge to edge, and follow its size. */
    QMEditPanelArea(QWidget *host, QObject *parent);
    ~QMEditPanelArea() override;

    /** @brief Which panel edits @p item (by class: video, image, audio, text; None for others). */
    static Panel panelForItem(const QMAVBaseItemPtr &item);
    /** @brief Installs the loader of the panels of @p kind (empty: that panel does not open). */
    static void setLoader(Panel kind, Loader loader);
    /** @brief Installs the loaders of the video, image, audio, text, crop and blur panels. */
    static void installLoaders();

    /** @brief "KNotificationEditFile": opens the panel that fits @p item. */
    void editTrack(const QMAVBaseItemPtr &item);
    /** @brief "KNtificationCutItemSelected": the crop panel on the main-track clip the notification names. */
    void cutEditTrack(const QMAVBaseItemPtr &item);
    /** @brief "KNotificationEditGuassFile": the blur panel on a main item. */
    void guassFileEdit(const QMAVBaseItemPtr &item);
    /** @brief The edited clip left the project (a delete, another edit): its panel closes. */
    void endEditOfLeftClip();
    /** @brief "NtificationCancelItemSelected": a cleared selection (no object) forgets the edited item. */
    void trackItemCancelSelected(const QVariant &object);
    /** @brief "KNotificationEndEdit": forgets the edited item and removes the open panel. */
    void clearSubView();

    /** @brief The open panel; null when none is open. */
    QWidget *editPanel() const { return m_panel; }
    Panel editPanelKind() const { return m_panel ? m_kind : Panel::None; }
    /** @brief The clip the open panel edits. */
    QMAVBaseItemPtr editItem() const { return m_editItem; }
    /** @brief The open crop panel; null when another panel or none is open. */
    QMCutEditView *cutEditView() const;
    /** @brief The open blur panel; null when another panel or none is open. */
    QMGaussEditView *gaussEditView() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void observe();
    /** @brief Opens the panel of @p kind for @p item over the host; false when none could open. */
    bool openPanel(Panel kind, const QMAVBaseItemPtr &item);
    /** @brief The crop or blur panel on a main-track clip, in the engine's single-item edit mode. */
    void openSingleItemPanel(Panel kind, const QMAVBaseItemPtr &item);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_panel;
    Panel m_kind = Panel::None;
    QMAVBaseItemPtr m_editItem;
};
