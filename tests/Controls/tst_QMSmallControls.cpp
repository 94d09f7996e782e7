/*
 * Tests a set of small widgets and the scroll and table view extensions. Most checks either render
 * a widget into an image and test its pixels, or send synthetic mouse events and count which
 * handlers run. PressCounter, CountingTable and CountingText count the presses or moves that
 * actually reach their handlers, so an event swallowed on the way shows as an unchanged count. The
 * field view tests check its title rule on its own, then as applied at each frame, and then that a
 * huge title is measured only as far as the width needs.
 */
#include "Widgets/QMWindow.h"
#include "Widgets/QMWindowContentView.h"
#include "TestSupport/TestEnvironment.h"
#include "Controls/NSScrollViewExtention.h"
#include "Controls/NSTableViewExtention.h"
#include "Controls/QMAVScroller.h"
#include "Controls/QMCustomImageView.h"
#include "Controls/QMDrawFieldView.h"
#include "Controls/QMDrawImageView.h"
#include "Controls/QMEnabledButton.h"
#include "Controls/QMNotMouseEventView.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <cmath>

namespace {

QImage rendered(QWidget *widget)
{
    // Starts transparent so that pixels the widget leaves unpainted keep zero alpha.
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

bool near(QRgb pixel, const QColor &color, int tolerance = 6)
{
    // Compares only red, green and blue, each within the tolerance. Alpha is ignored, so callers
    // check it separately where it matters.
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
           && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

/** Counts the presses that reach it, from its children or itself. */
class PressCounter : public QWidget
{
public:
    // Qt passes an ignored press on to the parent, so this counts presses its children did not
    // accept as well as its own.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

/** A table that counts the mouse moves its viewport really handles. */
class CountingTable : public QTableView
{
public:
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        ++moves;
        QTableView::mouseMoveEvent(event);
    }
};

class CountingText : public QTextEdit
{
public:
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        ++moves;
        QTextEdit::mouseMoveEvent(event);
    }
};

void sendMove(QWidget *target, Qt::MouseButtons buttons)
{
    // No button changes, and the given buttons are held, at local 10,10. With Qt::LeftButton this
    // is a drag move; with Qt::NoButton it is a plain hover move.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
}

} // namespace

class tst_QMSmallControls : public QObject
{
    Q_OBJECT

private slots:
    void drawImageViewStretchesOverItsFill()
    {
        QMDrawImageView view;
        view.resize(40, 20);
        view.setColor(Qt::green);
        // Without an image the view fills with its colour.
        QCOMPARE(rendered(&view).pixel(20, 10), QColor(Qt::green).rgb());
        QImage picture(2, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        picture.setPixel(1, 0, qRgb(0, 0, 255));
        view.setImage(picture);
        QCOMPARE(view.image(), picture);
        const QImage shown = rendered(&view);
        // The 2 by 1 picture is stretched over the whole 40 by 20 view, each source pixel covering
        // a 20-pixel-wide half. Tolerance 20 allows for smoothing near the seam.
        QVERIFY(near(shown.pixel(3, 10), Qt::red, 20));  // left half, whole height
        QVERIFY(near(shown.pixel(36, 2), Qt::blue, 20)); // right half
        view.setImage(QImage());
        QCOMPARE(rendered(&view).pixel(20, 10), QColor(Qt::green).rgb());
    }

    // The title is shown only on a view wider than it: 80 points of title on
    // an 80-point view are hidden, on 81 points shown.
    void drawFieldViewShowsATitleOnlyWhereItFits_data()
    {
        QTest::addColumn<qreal>("viewWidth");
        QTest::addColumn<qreal>("titleWidth");
        QTest::addColumn<bool>("shown");
        QTest::newRow("80 on 80") << 80.0 << 80.0 << false;
        QTest::newRow("80 on 81") << 81.0 << 80.0 << true;
        QTest::newRow("80 on 79") << 79.0 << 80.0 << false;
        QTest::newRow("79.5 on 80") << 80.0 << 79.5 << true;
        QTest::newRow("80.5 on 80") << 80.0 << 80.5 << false;
        // An empty title fits any view wider than zero, but not a zero-width view.
        QTest::newRow("empty on 1") << 1.0 << 0.0 << true;
        QTest::newRow("empty on 0") << 0.0 << 0.0 << false;
    }

    void drawFieldViewShowsATitleOnlyWhereItFits()
    {
        QFETCH(qreal, viewWidth);
        QFETCH(qreal, titleWidth);
        QFETCH(bool, shown);
        QCOMPARE(QMDrawFieldView::showsTitle(viewWidth, titleWidth), shown);
    }

    // The view applies that rule to its measured title at each frame, and only there.
    void drawFieldViewHidesATitleThatDoesNotFit_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("file name") << QStringLiteral("holiday-2024.mp4");
        QTest::newRow("template name") << QStringLiteral("Title");
        QTest::newRow("wide letters") << QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    }

    void drawFieldViewHidesATitleThatDoesNotFit()
    {
        QFETCH(QString, title);
        QWidget parent;
        auto *field = new QMDrawFieldView(&parent);
        parent.show();
        field->setTitle(title);
        // The expected width is measured with the view's own title font, so the comparison can be
        // exact.
        const qreal width = QFontMetricsF(QMDrawFieldView::titleFont()).horizontalAdvance(title);
        QCOMPARE(field->titleSize().width(), width);
        QVERIFY(field->titleSize().height() > 0);
        // The widest frame that is not wider than the title, and the next one.
        const int tight = int(std::floor(width));
        field->setFrame(QRect(0, 0, tight, 20));
        QVERIFY(field->isHidden());
        field->setFrame(QRect(0, 0, tight + 1, 20));
        QVERIFY(!field->isHidden());
        QCOMPARE(field->titleFits(tight + 1), true);
        // Halving the width hides the title again.
        field->setFrame(QRect(0, 0, tight / 2, 20));
        QVERIFY(field->isHidden());

        // A longer title set later changes nothing until the next frame.
        field->setFrame(QRect(0, 0, tight + 1, 20));
        field->setTitle(title + title);
        QVERIFY(!field->isHidden());
        // Re-applying the same frame re-measures the doubled title, which no longer fits.
        field->setFrame(QRect(0, 0, tight + 1, 20));
        QVERIFY(field->isHidden());
    }

    // A title of hundreds of thousands of characters is laid out only as far
    // as the view's width needs, to decide and to draw.
    void drawFieldViewMeasuresALongTitleOnlyAsFarAsItsWidth()
    {
        QWidget parent;
        auto *field = new QMDrawFieldView(&parent);
        parent.show();
        QString text;
        // Appends a 35-character sentence until the text passes 300 * 1024 characters.
        while (text.size() < 300 * 1024)
            text += QStringLiteral("the river light over a quiet town. ");
        field->setFrame(QRect(0, 0, 200, 20));
        // A 200-point frame with no title set.
        QVERIFY(!field->isHidden()); // no title yet
        field->setTitle(text);
        const QImage shown = rendered(field); // drawn at the old frame: its start only
        // Measured length counts characters of the title: at 200 points it stays under 2048 of
        // more than 300 thousand.
        QVERIFY(field->measuredLength() > 0 && field->measuredLength() < 2048);
        bool blue = false;
        for (int x = 0; x < 60 && !blue; ++x)
            for (int y = 0; y < 20 && !blue; ++y)
                blue = near(shown.pixel(x, y), QMDrawFieldView::titleColor(), 40) && qAlpha(shown.pixel(x, y)) > 200;
        QVERIFY(blue);
        field->setFrame(QRect(0, 0, 2000, 20));
        // At 2000 points the title is still far wider, so it is hidden, and measuring still stops
        // under 4096 characters.
        QVERIFY(field->isHidden());
        QVERIFY2(field->measuredLength() < 4096, qPrintable(QString::number(field->measuredLength())));
        // A title that starts with a character of two halves is never cut between them.
        field->setTitle(QString(255, QChar(u'a')) + QString::fromUtf8("\xF0\x9F\x8E\xAC") + text);
        field->setFrame(QRect(0, 0, 1, 20));
        // The pair sits at indices 255 and 256; with a 1-point frame the measurement must not stop
        // between them, so its last measured character is never a high half.
        QVERIFY(field->isHidden());
        QVERIFY(!field->title().at(field->measuredLength() - 1).isHighSurrogate());
    }

    void drawFieldViewDrawsItsTitleInBlue()
    {
        QWidget parent;
        auto *field = new QMDrawFieldView(&parent);
        parent.show();
        field->setTitle(QStringLiteral("MMMM"));
        field->setFrame(QRect(0, 0, 200, 20));
        QVERIFY(!field->isHidden());
        const QImage shown = rendered(field);
        bool blue = false;
        // The same pixel search, over the first 40 columns.
        for (int x = 0; x < 40 && !blue; ++x)
            for (int y = 0; y < 20 && !blue; ++y)
                blue = near(shown.pixel(x, y), QMDrawFieldView::titleColor(), 40) && qAlpha(shown.pixel(x, y)) > 200;
        QVERIFY(blue);
    }

    void notMouseEventViewKeepsPressesToItself()
    {
        PressCounter parent;
        parent.resize(100, 100);
        auto *blocking = new QMNotMouseEventView(&parent);
        blocking->setGeometry(0, 0, 50, 50);
        auto *plain = new QWidget(&parent);
        plain->setGeometry(50, 50, 50, 50);
        parent.show();
        // The blocking view keeps the press, so the parent counts nothing. The plain child ignores
        // its press, which Qt then passes on to the parent.
        QTest::mouseClick(blocking, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(parent.presses, 0);
        QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(parent.presses, 1); // a plain view passes it on

        QLabel *image = blocking->imageView();
        QVERIFY(image);
        // The image view is made once and the same one is returned on later calls.
        QCOMPARE(blocking->imageView(), image);
        QCOMPARE(image->focusPolicy(), Qt::NoFocus);
        blocking->resize(80, 60);
        // Polled, since the label follows the view's size only once the resize has been handled.
        QTRY_COMPARE(image->geometry(), QRect(0, 0, 80, 60));
        // Presses on the picture still end at the view.
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(parent.presses, 1);
    }

    void enabledButtonBorders()
    {
        QMEnabledButton button;
        button.setBackgroundColor(QColor(252, 252, 252));
        button.setBackgroundDisableColor(QColor(24, 119, 225));
        button.setBorderColor(QColor(238, 238, 238));
        button.setBorderHoverColor(QColor(69, 156, 236));
        button.setTitleColor(QColor(51, 51, 51));
        button.setTitleDisableColor(Qt::white);
        button.show();

        // Disabled, the border takes the hover colour, the fill takes the disabled colour and the
        // title takes the disabled title colour.
        button.setEnabled(false);
        QCOMPARE(button.drawnBorderColor(), QColor(69, 156, 236));
        QCOMPARE(button.drawnBackgroundColor(), QColor(24, 119, 225));
        QCOMPARE(button.drawnTitleColor(), QColor(Qt::white));

        button.setEnabled(true);
        QCOMPARE(button.borderColor(), QColor(252, 252, 252)); // the border takes the background colour
        QCOMPARE(button.drawnBorderColor(), QColor(252, 252, 252));
        QCOMPARE(button.drawnBackgroundColor(), QColor(252, 252, 252));
        // Enabled, the title returns to its normal colour.
        QCOMPARE(button.drawnTitleColor(), QColor(51, 51, 51));
    }

    void draggingTheCustomPictureMovesItsWindow()
    {
        QWidget host;
        host.resize(500, 400);
        auto *panel = new QMWindow(&host);
        panel->setGeometry(50, 50, 200, 150);
        panel->setMovableByWindowBackground(true);
        auto *picture = new QMCustomImageView(panel->contextView());
        picture->setGeometry(0, 0, 200, 150);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        picture->setImage(image);
        host.show();
        // The picture reports that a press on it may move the window, since the panel is movable
        // by its background.
        QVERIFY(picture->mouseDownCanMoveWindow());
        // The 4 by 4 image is stretched to cover the whole 200 by 150 view.
        QCOMPARE(rendered(picture).pixel(100, 75), QColor(Qt::darkGreen).rgb()); // covers the view

        const auto send = [picture](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(local), QPointF(picture->mapToGlobal(local)), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(picture, &event);
        };
        const QPoint start(100, 100);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // The picture moves with the window, so each step is measured from the press.
        const QPoint pressGlobal = picture->mapToGlobal(start);
        for (int step = 1; step <= 4; ++step) {
            // Four steps of 10,5 add up to 40,20, carrying the panel from 50,50 to 90,70.
            const QPoint global = pressGlobal + QPoint(10 * step, 5 * step);
            QMouseEvent move(QEvent::MouseMove, QPointF(picture->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(picture, &move);
        }
        // The release lands at the last step's position, so it adds no further movement.
        send(QEvent::MouseButtonRelease, picture->mapFromGlobal(pressGlobal + QPoint(40, 20)), Qt::LeftButton,
             Qt::NoButton);
        QCOMPARE(panel->pos(), QPoint(90, 70));
    }

    void scrollerDrawsOnlyItsKnob()
    {
        QWidget parent;
        // The red parent fill shows through wherever the scroller leaves itself unpainted.
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(200, 0, 0));
        parent.setPalette(palette);
        parent.resize(20, 200);
        auto *scroller = new QMAVScroller(Qt::Vertical, &parent);
        scroller->setGeometry(0, 0, 20, 200);
        scroller->setRange(0, 100);
        scroller->setPageStep(100);
        scroller->setValue(0);
        parent.show();
        const QRect knob = scroller->knobRect();
        QVERIFY(!knob.isEmpty());
        // The knob is inset 3 pixels from each side of the 20-wide scroller, covering columns 3 to
        // 16.
        QCOMPARE(knob.left(), 3);
        QCOMPARE(knob.right(), scroller->width() - 1 - 3);
        const QImage shown = rendered(&parent);
        QCOMPARE(shown.pixel(knob.center()), QColor(Qt::white).rgb());
        QVERIFY(near(shown.pixel(1, knob.center().y()), QColor(200, 0, 0))); // inset: track shows
        const int below = knob.bottom() + 5;
        // Only checked when some track is left below the knob.
        if (below < 200)
            QVERIFY(near(shown.pixel(10, below), QColor(200, 0, 0)));       // the track is clear
        // An empty range gives no knob at all.
        scroller->setRange(0, 0);
        QVERIFY(scroller->knobRect().isEmpty());
    }

    void scrollViewsShowTheirGreyWhateverTheyWereGiven()
    {
        QScrollArea area;
        area.resize(120, 80);
        QPalette palette = area.viewport()->palette();
        palette.setColor(QPalette::Window, Qt::red);
        palette.setColor(QPalette::Base, Qt::red);
        area.viewport()->setPalette(palette);
        area.viewport()->setAutoFillBackground(true);
        // Installing paints the viewport in the extension's grey over the red palette it was
        // given.
        NSScrollViewExtention::install(&area);
        NSScrollViewExtention::install(&area); // twice is once
        area.show();
        QVERIFY(near(rendered(area.viewport()).pixel(60, 40), NSScrollViewExtention::backgroundColor(), 1));

        QScrollArea own;
        // The kOwnBackground property, set before install, keeps the view's own red.
        own.setProperty(NSScrollViewExtention::kOwnBackground, true);
        own.viewport()->setPalette(palette);
        own.viewport()->setAutoFillBackground(true);
        NSScrollViewExtention::install(&own);
        own.resize(120, 80);
        own.show();
        QVERIFY(near(rendered(own.viewport()).pixel(60, 40), Qt::red, 1));
    }

    void dragsEndAtScrollAndTableViews()
    {
        QStandardItemModel model(5, 3);
        CountingTable table;
        table.setModel(&model);
        table.setDragEnabled(true);
        table.resize(200, 150);
        // Install turns off the table's dragging. It also stops moves with the left button held
        // before the viewport's handler sees them.
        NSTableViewExtention::install(&table);
        table.show();
        QVERIFY(!table.dragEnabled());
        sendMove(table.viewport(), Qt::LeftButton);
        QCOMPARE(table.moves, 0);
        // Tracking is turned on so that plain moves are delivered at all.
        table.setMouseTracking(true);
        sendMove(table.viewport(), Qt::NoButton);
        QCOMPARE(table.moves, 1); // plain moves still arrive

        CountingTable keeps;
        // Setting kOwnDrags before install leaves held-button moves alone.
        keeps.setProperty(NSTableViewExtention::kOwnDrags, true);
        keeps.setModel(&model);
        NSTableViewExtention::install(&keeps);
        keeps.show();
        sendMove(keeps.viewport(), Qt::LeftButton);
        QCOMPARE(keeps.moves, 1);

        // A text view's viewport is its text: selecting by dragging keeps working.
        CountingText text;
        NSScrollViewExtention::install(&text);
        text.show();
        sendMove(text.viewport(), Qt::LeftButton);
        QCOMPARE(text.moves, 1);
    }

    void installEverywhereReachesNewViews()
    {
        // Installed once for the whole application, so the table and area made afterwards get both
        // extensions with no install call of their own.
        NSScrollViewExtention::installEverywhere();
        NSTableViewExtention::installEverywhere();
        QStandardItemModel model(2, 2);
        CountingTable table;
        table.setModel(&model);
        table.setDragEnabled(true);
        table.show();
        QVERIFY(!table.dragEnabled());
        sendMove(table.viewport(), Qt::LeftButton);
        QCOMPARE(table.moves, 0);
        QScrollArea area;
        area.resize(50, 50);
        area.show();
        QVERIFY(near(rendered(area.viewport()).pixel(25, 25), NSScrollViewExtention::backgroundColor(), 1));
    }
};

OVRIN_TEST_MAIN(tst_QMSmallControls)
#include "tst_QMSmallControls.moc"
