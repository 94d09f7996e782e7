/*
 * Checks the text shown on a picture or effect clip and when it is hidden. For each LabelKind,
 * makeItem builds an item and reports the name it should carry: a template's title for titles and
 * filters, a source name for overlays, and the file name for pictures. The test slot checks that
 * name through QMClipLabel::text and then through a QMWatermarkTrackView placed in a lane. It then
 * sizes the clip's frame so that the label is one point narrower than the name and then exactly as
 * wide, to find where the label starts to show.
 */
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Widgets/QMNibView.h"
#include "Lanes/QMClipLabel.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMClipFactory.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Controls/QMDrawFieldView.h"

#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

enum class LabelKind { Title, LongTitle, Filter, Overlay, PictureLayer, MainPicture };

} // namespace

// Registers LabelKind so QTest can use it as a data column type.
Q_DECLARE_METATYPE(LabelKind)

/**
 * The name on a picture or effect clip: the item's own, shown only when the
 * clip's title area is wider than it.
 */
class TestClipLabels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void aClipShowsItsItemsNameWhereItFits_data();
    void aClipShowsItsItemsNameWhereItFits();

private:
    QMAVBaseItemPtr makeItem(LabelKind kind, QString *expectedName) const;

    // The directory lives as long as the test object, so the picture made in initTestCase is still
    // there for every row.
    QTemporaryDir m_dir;
    QString m_picture;
};

void TestClipLabels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_picture = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("beach walk.png"), Qt::green);
    QVERIFY(!m_picture.isEmpty());
}

void TestClipLabels::cleanup()
{
    // Resetting the track manager after each row keeps items from one row out of the next.
    QMTrackManager::resetForTests();
}

// Returns null when the factory gives no item of the wanted type; for filters and overlays the
// expected name is written only when an item exists, so the test's checks for a non-null item and
// a non-empty name both fail.
QMAVBaseItemPtr TestClipLabels::makeItem(LabelKind kind, QString *expectedName) const
{
    switch (kind) {
    case LabelKind::Title:
    case LabelKind::LongTitle: {
        const auto title = std::dynamic_pointer_cast<QMAVRichTextItem>(
            QMClipFactory::makeTemplateItem(0, QMAVTrackCode::Text));
        if (!title || title->textArray().isEmpty())
            return nullptr;
        if (kind == LabelKind::LongTitle) {
            QString text;
            // The text grows one sentence at a time until it reaches 300 × 1024 = 307200
            // characters, showing that the label uses the template's title rather than the text.
            while (text.size() < 300 * 1024)
                text += QStringLiteral("A long evening by the river, told line by line. ");
            title->textArray().first()->setText(text);
        }
        *expectedName = title->title();
        return title;
    }
    case LabelKind::Filter: {
        const auto filter = std::dynamic_pointer_cast<QMAVFilterItem>(
            QMClipFactory::makeTemplateItem(0, QMAVTrackCode::Filter));
        if (filter)
            *expectedName = filter->title();
        return filter;
    }
    case LabelKind::Overlay: {
        const auto overlay = std::dynamic_pointer_cast<QMAVOverLayerItem>(
            QMClipFactory::makeTemplateItem(0, QMAVTrackCode::Overlay));
        if (overlay)
            *expectedName = overlay->sourceName();
        return overlay;
    }
    case LabelKind::PictureLayer:
        *expectedName = QStringLiteral("beach walk.png");
        return QMClipFactory::makeMediaItem(m_picture, QMAVTrackCode::OverlayPicture);
    case LabelKind::MainPicture:
        *expectedName = QStringLiteral("beach walk.png");
        return QMClipFactory::makeMediaItem(m_picture, QMAVTrackCode::MainVideo);
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}

void TestClipLabels::aClipShowsItsItemsNameWhereItFits_data()
{
    QTest::addColumn<LabelKind>("kind");
    // titleLeft is where the clip's title label begins: 28 for titles, filters and overlays, and
    // 80 for both picture kinds.
    QTest::addColumn<double>("titleLeft");
    QTest::newRow("title: its template's title") << LabelKind::Title << 28.0;
    QTest::newRow("title of 300 KB of text: its template's title") << LabelKind::LongTitle << 28.0;
    QTest::newRow("filter: its title") << LabelKind::Filter << 28.0;
    QTest::newRow("overlay: its source name") << LabelKind::Overlay << 28.0;
    QTest::newRow("picture layer: its file name") << LabelKind::PictureLayer << 80.0;
    QTest::newRow("main-track picture: its file name") << LabelKind::MainPicture << 80.0;
}

void TestClipLabels::aClipShowsItsItemsNameWhereItFits()
{
    QFETCH(LabelKind, kind);
    QFETCH(double, titleLeft);
    QString expected;
    const QMAVBaseItemPtr item = makeItem(kind, &expected);
    QVERIFY(item);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(QMClipLabel::text(*item), expected);

    QWidget lane;
    lane.resize(800, 40);
    auto *clip = loadForNib<QMWatermarkTrackView>(&lane);
    clip->setTrackItem(item);
    lane.show();
    QMDrawFieldView *label = clip->dragTitleLabel();
    QCOMPARE(label->title(), expected);
    QCOMPARE(clip->titleLeft(), titleLeft);

    // The title area is the clip's width less the title's left and 4 points on
    // the right: exactly as wide as the name hides it, a point more shows it.
    const qreal nameWidth = QFontMetricsF(QMDrawFieldView::titleFont()).horizontalAdvance(expected);
    // With a name 73.4 points wide, tight is 73: a clip of 28 + 4 + 73 = 105 gives a 73-point
    // label, which hides the name, while a clip of 106 gives 74, which shows it.
    const int tight = int(std::floor(nameWidth));
    const auto clipWidthFor = [titleLeft](int labelWidth) { return titleLeft + 4 + labelWidth; };
    clip->setFrame(QRectF(0, 0, clipWidthFor(tight), 40));
    QCOMPARE(label->width(), tight);
    QVERIFY(label->isHidden());
    clip->setFrame(QRectF(0, 0, clipWidthFor(tight + 1), 40));
    QCOMPARE(label->width(), tight + 1);
    QVERIFY(!label->isHidden());
    // Drawn, the clip keeps its item's name and lays out no more of it than fits.
    clip->repaint();
    QCOMPARE(label->title(), expected);
    // After the repaint, the label lays out no more characters than the name has, even for the 300
    // KB title row.
    QVERIFY(label->measuredLength() <= expected.size());
}

OVRIN_TEST_MAIN(TestClipLabels)
#include "tst_QMClipLabels.moc"
