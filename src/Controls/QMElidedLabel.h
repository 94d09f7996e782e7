#pragma once

#include <QLabel>

/**
 * @brief A one-line label that ends its text in an ellipsis when it is
 * narrower than the text, and then shows the whole text as its tool tip
 * (unless a tool tip of its own is set). text() and sizeHint() stay those of
 * the whole text; word-wrapped and rich-text labels draw as a QLabel does.
 * Main thread only.
 */
class QMElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit QMElidedLabel(QWidget *parent = nullptr);

    /** @brief Whether the text is drawn cut, ending in an ellipsis. */
    bool isElided() const;
    /** @brief The text as drawn: the whole text, or its start and an ellipsis. */
    QString shownText() const;
    /** @brief The tool tip shown over the label: its own, else the whole text while cut. */
    QString shownToolTip() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    /** @brief Width the text may take inside the margins and the indent. */
    int textRoom() const;
    /** @brief Whether the label draws one line of plain text, the only kind it cuts. */
    bool drawsPlainLine() const;
};
