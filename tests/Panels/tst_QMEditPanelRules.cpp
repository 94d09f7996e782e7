/*
 * Checks the pure rules behind the edit panels with data-driven Qt tests: which panel, tab keys,
 * tab contents and flags controlsFor gives each item kind, how values become the texts beside
 * sliders, and the text panel's font-size and colour lists. Each _data function fills a table of
 * rows, and its paired slot fetches one row at a time. A new case is one more newRow line with
 * every column filled in order.
 */
#include "Panels/QMEditPanelRules.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>
#include <cmath>
#include <limits>

using R = QMEditPanelRules;
using Kind = R::ItemKind;
using Panel = R::Panel;
using Tab = R::TabContent;

// The enums are used as QTest columns and with QFETCH, which need them registered as metatypes.
Q_DECLARE_METATYPE(R::ItemKind)
Q_DECLARE_METATYPE(R::Panel)
Q_DECLARE_METATYPE(R::TabContent)

/** Which panel and controls each kind of item gets, the value texts and the speeds a clip can take. */
class tst_QMEditPanelRules : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void valueTexts_data();
    void valueTexts();
    void textPanelLists();
};

void tst_QMEditPanelRules::controls_data()
{
    // Every newRow below must give its values in exactly this column order; a missing or extra
    // value fails at run time.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("separated");
    QTest::addColumn<Panel>("panel");
    // Both tab keys joined by a bar, with a null key written as empty: "|" means neither key, and
    // "motion|" means only a left one.
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<Tab>("left");
    QTest::addColumn<Tab>("right");
    QTest::addColumn<bool>("writesSpeed");
    QTest::addColumn<bool>("rightUsable");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<bool>("timing");

    QTest::newRow("main video") << Kind::MainVideo << false << Panel::Video << "video|audio" << Tab::Adjustments
                                << Tab::AudioArea << true << true << false << true;
    QTest::newRow("main video, sound separated") << Kind::MainVideo << true << Panel::Video << "video|audio"
                                                 << Tab::Adjustments << Tab::AudioArea << true << false << false
                                                 << true;
    QTest::newRow("video over the picture") << Kind::OverlayVideo << false << Panel::Video << "audio|mask"
                                            << Tab::AudioArea << Tab::MaskChooser << false << true << true << false;
    QTest::newRow("main photo") << Kind::MainPhoto << false << Panel::Image << "image|motion" << Tab::Adjustments
                                << Tab::MotionChooser << false << true << false << false;
    QTest::newRow("picture layer") << Kind::PhotoLayer << false << Panel::Image << "motion|mask"
                                   << Tab::MotionChooser << Tab::MaskChooser << false << true << true << false;
    // Audio has a single tab: no keys, content only on the left, and its speed slider writes the
    // item.
    QTest::newRow("audio") << Kind::Audio << false << Panel::Audio << "|" << Tab::AudioArea << Tab::None << true
                           << false << false << true;
    QTest::newRow("title") << Kind::Title << false << Panel::Text << "motion|" << Tab::MotionChooser
                           << Tab::TextStyle << false << true << false << false;
    QTest::newRow("filter, overlay: no panel")
        << Kind::Other << false << Panel::None << "|" << Tab::None << Tab::None << false << false << false << false;
}

void tst_QMEditPanelRules::controls()
{
    QFETCH(Kind, kind);
    QFETCH(bool, separated);
    const R::Controls c = R::controlsFor(kind, separated);
    QTEST(c.panel, "panel");
    // A null key pointer is mapped to an empty string, so both halves always exist around the bar.
    const QString tabs = QString::fromLatin1(c.leftTabKey ? c.leftTabKey : "") + QLatin1Char('|')
                         + QString::fromLatin1(c.rightTabKey ? c.rightTabKey : "");
    QTEST(tabs, "tabs");
    QTEST(c.leftTab, "left");
    QTEST(c.rightTab, "right");
    QTEST(c.speedWritesItem, "writesSpeed");
    QTEST(c.rightTabUsable, "rightUsable");
    QTEST(c.coverAtBinding, "cover");
    QTEST(c.restoresTiming, "timing");
}

void tst_QMEditPanelRules::valueTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // 0.75 × 50 = 37.5 is passed with factor 1; the text drops the fraction, giving 37 rather than
    // a rounded 38.
    QTest::newRow("contrast 0.75 on its × 50 slider") << R::scaledText(0.75 * 50, 1) << "37";
    QTest::newRow("brightness 0.3 × 100") << R::scaledText(0.3, 100) << "30";
    QTest::newRow("contrast 0.5 × 50") << R::scaledText(0.5, 50) << "25";
    // -0.257 × 100 = -25.7 is truncated toward zero to -25, not down to -26.
    QTest::newRow("hue -0.257 cut toward zero") << R::scaledText(-0.257, 100) << "-25";
    QTest::newRow("not a number shows 0") << R::scaledText(std::numeric_limits<double>::quiet_NaN(), 1) << "0";
    // Volume text is the value × 200 with the fraction dropped: 0.5 gives 100, and 0.333 gives
    // 66.6, shown as 66.
    QTest::newRow("volume 0.5 is the file's own level") << R::volumeText(0.5) << "100";
    QTest::newRow("volume 0.333") << R::volumeText(0.333) << "66";
    // Speed is shown with one decimal and an x, so 2 becomes 2.0x; fades are shown with two
    // decimals.
    QTest::newRow("speed 1.5") << R::speedText(1.5) << "1.5x";
    QTest::newRow("speed 2") << R::speedText(2) << "2.0x";
    QTest::newRow("fade 1") << R::fadeText(1) << "1.00";
    QTest::newRow("fade 0") << R::fadeText(0) << "0.00";
    QTest::newRow("14.7 points") << R::fontSizeText(14.7) << "14";
}

void tst_QMEditPanelRules::valueTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void tst_QMEditPanelRules::textPanelLists()
{
    const QStringList sizes = R::fontSizeList();
    // 25 sizes from 12 to 150, each larger than the one before, so the list is strictly ascending
    // with no repeats.
    QCOMPARE(sizes.size(), 25);
    QCOMPARE(sizes.first(), QStringLiteral("12"));
    QCOMPARE(sizes.last(), QStringLiteral("150"));
    for (qsizetype i = 1; i < sizes.size(); ++i)
        QVERIFY2(sizes.at(i).toInt() > sizes.at(i - 1).toInt(), qPrintable(sizes.at(i)));
    const QList<QColor> colors = R::namedColors();
    QCOMPARE(colors.size(), 11);
    QCOMPARE(colors.at(0), QColor(Qt::white));
    QCOMPARE(colors.at(1), QColor(Qt::blue));
    QCOMPARE(colors.at(4), QColor(Qt::black));
    // Entry 9 has equal red and blue parts and is darker than entry 10.
    QCOMPARE(colors.at(9).redF(), colors.at(9).blueF());
    QVERIFY(colors.at(9).lightness() < colors.at(10).lightness());
}

OVRIN_TEST_MAIN(tst_QMEditPanelRules)
#include "tst_QMEditPanelRules.moc"
