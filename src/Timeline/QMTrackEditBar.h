#pragma once

#include "Widgets/QMNibView.h"

#include <QWidget>

#include <functional>

class QMColorView;
class QMHoverButton;
class QMHoverButton2;
class QMTimelineCommands;

/**
 * @brief The edit bar above the timeline's ruler: undo and redo (always
 * off), edit, split, delete, crop and blur of the selected clip, a hint
 * that media is dragged onto the timeline, and the export button.
 *
 * The buttons call the timeline's edit session (QMTimelineCommands): edit,
 * crop and blur begin the selected clip's edit in that panel (the session
 * announces it), split posts "KNtificationTrimItemSelected" after the split. The enabling follows the commands' selection
 * (QMTimelineCommands::editBar) and export state. Export opens the dialog
 * through the opener the program installs (setExportOpener); without one
 * the button opens nothing.
 *
 * Made by the timeline with loadForNib; main thread only.
 */
class QMTrackEditBar : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    /** @brief Opens the export dialog over @p window. */
    using ExportOpener = std::function<void(QWidget *window)>;

    explicit QMTrackEditBar(QWidget *parent = nullptr);
    ~QMTrackEditBar() override;

    static void setExportOpener(ExportOpener opener);

    /** @brief The colours and images; run once. */
    void setTrackEditView();
    /** @brief The export title and the tooltips, looked up again. */
    void langrageChange();
    /** @brief The enabling of every button from the commands' state. */
    void loadEditBar();

    void actionForCancel() {}
    void actionForRecover() {}
    void actionForEdit();
    void actionForTrim();
    void actionForDelete();
    void actionForCut();
    void actionForMasic();
    void actionForExport();

    QMHoverButton2 *trackCancelBtn() const { return m_trackCancelBtn; }
    QMHoverButton2 *trackRecoverBtn() const { return m_trackRecoverBtn; }
    QMHoverButton2 *trackEditBtn() const { return m_trackEditBtn; }
    QMHoverButton2 *trackTrimBtn() const { return m_trackTrimBtn; }
    QMHoverButton2 *trackDeleteBtn() const { return m_trackDeleteBtn; }
    QMHoverButton2 *trackCutBtn() const { return m_trackCutBtn; }
    QMHoverButton2 *trackGaussEditBtn() const { return m_trackGaussEditBtn; }
    QMHoverButton2 *dragTrack() const { return m_dragTrack; }
    QMHoverButton *trackExportBtn() const { return m_trackExportBtn; }
    QMColorView *trackLIneView1() const { return m_trackLIneView1; }
    QMColorView *trackLineview2() const { return m_trackLineview2; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QMTimelineCommands &commands() const;
    void layoutButtons();

    QMHoverButton2 *m_trackCancelBtn = nullptr;
    QMHoverButton2 *m_trackRecoverBtn = nullptr;
    QMColorView *m_trackLIneView1 = nullptr;
    QMHoverButton2 *m_trackEditBtn = nullptr;
    QMHoverButton2 *m_trackTrimBtn = nullptr;
    QMHoverButton2 *m_trackDeleteBtn = nullptr;
    QMHoverButton2 *m_trackCutBtn = nullptr;
    QMHoverButton2 *m_trackGaussEditBtn = nullptr;
    QMColorView *m_trackLineview2 = nullptr;
    QMHoverButton2 *m_dragTrack = nullptr;
    QMHoverButton *m_trackExportBtn = nullptr;
};
