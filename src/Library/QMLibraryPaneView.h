#pragma once

#include "Engine/Widgets/QMColorView.h"

#include <QImage>
#include <QString>

class QLabel;

/**
 * @brief Common frame of the six library views of the side bar: a dark pane
 * with its localised title along the top and the library's picture in the
 * middle while the pane has nothing to show.
 *
 * A library view derives from it, names its title key and picture, and adds
 * its own content; the title follows "NotificationLangrageChange". Made with
 * loadForNib like every view; the main window pins it to the side-bar content
 * view and only hides or shows it.
 */
class QMLibraryPaneView : public QMColorView
{
    Q_OBJECT
public:
    /** @brief Height of the title strip. */
    static constexpr int kTitleHeight = 40;

    explicit QMLibraryPaneView(QWidget *parent = nullptr);
    ~QMLibraryPaneView() override;

    /** @brief The key of the pane's title in the language tables. */
    virtual QString titleKey() const = 0;
    /** @brief The resource image drawn faintly in the middle of an empty pane. */
    virtual QString emptyImageName() const = 0;

    /** @brief The title as shown now. */
    QString titleText() const;
    /** @brief Re-reads the title in the current language. */
    void reloadTitle();

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    /** @brief Whether the pane shows its empty-state picture; content views turn it off. */
    void setShowsEmptyPicture(bool shows);

private:
    QLabel *m_titleLabel = nullptr;
    QImage m_emptyImage;
    bool m_showsEmptyPicture = true;
};
