#pragma once

#include "Panels/QMRegionEditView.h"
#include "Panels/QMdraDEditView.h"

#include <QPointer>
#include <QRectF>

class QMCheckHoverButton;

/**
 * @brief The crop panel of a main-track clip: its picture with one region
 * box that marks the part the composition shows, a lock to the project's
 * picture ratio, Cancel and OK.
 *
 * The picture, the binding, the edit look (the clip at its default rotation)
 * and the ends of the edit are the region panels' (QMRegionEditView). Every
 * drag step writes the crop (and the picture size it is measured in) into
 * the live item and tells the timeline's edit class; Cancel puts the item
 * back bit for bit as it was at binding, OK keeps the crop. Without a
 * picture it shows a note and writes nothing. Main thread.
 */
class QMCutEditView : public QMRegionEditView
{
    Q_OBJECT
public:
    explicit QMCutEditView(QWidget *parent = nullptr);
    ~QMCutEditView() override;

    void actionForCancel() { cancelEdit(); }
    void actionForSure() { confirmEdit(); }
    void actionForRatio();

    QMCheckHoverButton *checkRatioBtn() const { return m_checkRatioBtn; }
    /** @brief The crop box; null while there is no picture. */
    QMdraDEditView *dragView() const { return m_dragView; }
    QRectF originalCropFrame() const { return m_originalCropFrame; }

protected:
    void buildControls() override;
    int placeControls(int footerTop) override;
    void loadUI() override;
    void luangrageChange() override;
    void bindItem(QMAVMainItem *main) override;
    /** @brief The box on the crop (or the whole picture), bounded by the picture. */
    void placeRegions(QMAVMainItem &main, const QRectF &outset) override;
    QList<QMdraDEditView *> regionBoxes() const override;
    void regionMoved(QMdraDEditView *box, const QRectF &content) override;

private:
    void writeCrop(const QRectF &content);

    QMCheckHoverButton *m_checkRatioBtn = nullptr;
    QPointer<QMdraDEditView> m_dragView;
    QRectF m_originalCropFrame;
};
