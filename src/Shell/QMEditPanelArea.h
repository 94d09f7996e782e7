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
 * @brief The edit panels of the main window, over its library area.
 *
 * It shows the edit of the timeline's edit session (QMTimelineCommands):
 * which clip is edited and in which panel is the session's, and the area
 * follows editChanged, keeping no copy: at most one panel is open, for the
 * edited clip; a new edit removes the open panel first, and the end of the
 * edit removes it. The session puts the engine into its single-item edit
 * mode for a main clip before the panel opens. editTrack, cutEditTrack and
 * guassFileEdit ask the session for an edit. The panels themselves are made
 * by the loaders the layers above install (installLoaders at start); an edit
 * whose panel cannot open (no loader) ends at once. Main thread only.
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

    /** @brief Asks the session to edit @p item in the panel that fits it. */
    void editTrack(const QMAVBaseItemPtr &item);
    /** @brief Asks the session for the crop panel on main-track clip @p item. */
    void cutEditTrack(const QMAVBaseItemPtr &item);
    /** @brief Asks the session for the blur panel on main-track clip @p item. */
    void guassFileEdit(const QMAVBaseItemPtr &item);

    /** @brief The open panel; null when none is open. */
    QWidget *editPanel() const { return m_panel; }
    Panel editPanelKind() const { return m_panel ? m_kind : Panel::None; }
    /** @brief The clip the open panel edits: the session's edited clip. */
    QMAVBaseItemPtr editItem() const;
    /** @brief The open crop panel; null when another panel or none is open. */
    QMCutEditView *cutEditView() const;
    /** @brief The open blur panel; null when another panel or none is open. */
    QMGaussEditView *gaussEditView() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** @brief The session's edit changed: the panel that shows it opens, any other goes. */
    void followEdit();
    /** @brief Opens the panel of @p kind for @p item over the host; false when none could open. */
    bool openPanel(Panel kind, const QMAVBaseItemPtr &item);
    /** @brief Removes the open panel, after its own take-down. */
    void removePanel();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_panel;
    Panel m_kind = Panel::None;
};
