#pragma once

#include "Model/QMResourceEntity.h"
#include "Controls/QMBaseWindow.h"

class QLabel;
class QMHoverButton;

/**
 * @brief The details panel of one media-library record: where the file lies,
 * its size, its duration (for a picture: its format), and the format lines of
 * its video and sound, or of its picture. Only displays; OK closes it.
 *
 * The media library shows it at 420 × 580 for a video record (room for the
 * second format block) and 420 × 410 for an audio or picture record, then
 * hands it the record with setEntity(). The panel keeps no reference to the
 * record. Captions are looked up in the current language when it opens.
 */
class QMMediaInfoWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    explicit QMMediaInfoWindow(QWidget *parent = nullptr);
    ~QMMediaInfoWindow() override;

    /** @brief Fills the rows from @p record by its kind; any other kind leaves the rows as they are. */
    void setEntity(const QMResourceEntityPtr &record);
    /** @brief The OK button: closes the mask and the panel. */
    void onSureAction();

    QMHoverButton *sureButton() const { return m_sureButton; }
    QLabel *positionTitle() const { return m_positionTitle; }
    QLabel *positionTextField() const { return m_positionTextField; }
    QLabel *sizeTitle() const { return m_sizeTitle; }
    QLabel *sizeTextField() const { return m_sizeTextField; }
    QLabel *timeTitle() const { return m_timeTitle; }
    QLabel *timeTextField() const { return m_timeTextField; }
    QLabel *firstFormatTitle() const { return m_firstFormatTitle; }
    QLabel *firstFormatOne() const { return m_firstFormat[0]; }
    QLabel *firstFormatTwo() const { return m_firstFormat[1]; }
    QLabel *firstFormatThree() const { return m_firstFormat[2]; }
    QLabel *firstFromatFour() const { return m_firstFormat[3]; }
    QLabel *secondFormatTitle() const { return m_secondFormatTitle; }
    QLabel *secondFormatOne() const { return m_secondFormat[0]; }
    QLabel *secondFormatTwo() const { return m_secondFormat[1]; }
    QLabel *secondFormatThree() const { return m_secondFormat[2]; }
    QLabel *secondFormatFour() const { return m_secondFormat[3]; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUI();

    QMHoverButton *m_sureButton = nullptr;
    QLabel *m_positionTitle = nullptr;
    QLabel *m_positionTextField = nullptr;
    QLabel *m_sizeTitle = nullptr;
    QLabel *m_sizeTextField = nullptr;
    QLabel *m_timeTitle = nullptr;
    QLabel *m_timeTextField = nullptr;
    QLabel *m_firstFormatTitle = nullptr;
    QLabel *m_firstFormat[4] = {};
    QLabel *m_secondFormatTitle = nullptr;
    QLabel *m_secondFormat[4] = {};
};
