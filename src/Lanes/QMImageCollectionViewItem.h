#pragma once

#include <QImage>
#include <QWidget>

/**
 * @brief One tile of a video clip's thumbnail strip: its picture,
 * aspect-filled and centred, on RGB 24, 24, 24. The strip reuses tiles; the
 * strip's generation and the tile's index travel with each request, so an
 * answer meant for another clip or another place is never shown.
 */
class QMImageCollectionViewItem : public QWidget
{
    Q_OBJECT
public:
    explicit QMImageCollectionViewItem(QWidget *parent = nullptr);

    QImage representedObject() const { return m_image; }
    void setRepresentedObject(const QImage &image);

    /** @brief The request the tile waits for. */
    quint64 generation() const { return m_generation; }
    int index() const { return m_index; }
    void prepareForReuse(quint64 generation, int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    quint64 m_generation = 0;
    int m_index = -1;
};
