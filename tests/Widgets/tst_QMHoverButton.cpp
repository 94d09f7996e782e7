/*
 * Tests QMHoverButton and its subclasses QMCheckHoverButton and QMHoverButton2 by sending real
 * mouse events through the top-level window. After each step a test reads back the colours or
 * image the button reports it would draw. `Host` puts one button into a 300×200 window and rests
 * the pointer away from it; each test then moves, presses, clicks or locks the hover state.
 * Scenarios that press the button release it at the end, so no press is left pending. Each state
 * has its own colour or solid image, so a single compare shows which state's look was chosen.
 */
#include "Widgets/QMCheckHoverButton.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/WidgetTestSupport.h"
#include "TestSupport/TestEnvironment.h"

#include <QLabel>
#include <QSignalSpy>

using namespace WidgetTest;

namespace {
// All the colours differ from each other, so any compare tells which state's colour was picked.
const QColor kBackground(252, 252, 252);
const QColor kBackgroundHover(69, 156, 236);
const QColor kBackgroundDown(46, 137, 220);
const QColor kBackgroundDisabled(200, 200, 200);
const QColor kBorder(238, 238, 238);
const QColor kBorderHover(1, 2, 3);
const QColor kBorderDown(4, 5, 6);
const QColor kTitle(51, 51, 51);
const QColor kTitleHover(255, 255, 255);
const QColor kTitleDown(250, 250, 250);
const QColor kTitleDisabled(150, 150, 150);

// An 8×8 solid pixmap; the tests read pixel (1,1) to tell the images apart.
QPixmap solid(const QColor &color)
{
    QPixmap image(8, 8);
    image.fill(color);
    return image;
}

/** A tab button of the edit panels: the disabled (active) tab shows the hover border. */
class TabButton : public QMHoverButton
{
public:
    using QMHoverButton::QMHoverButton;
    // `QWidget::setEnabled` is not virtual, so this runs only when called through a `TabButton`.
    // It sets the protected draw fields first and then calls the base, and the test expects the
    // base call to leave them as set.
    void setEnabled(bool enabled)
    {
        if (enabled) {
            _backgroundDrawColor = _backgroundColor;
            _isEnter = false;
            _borderColor = _backgroundColor;
        } else {
            _backgroundDrawColor = _backgroundDisableColor;
            _borderColor = _borderHoverColor;
        }
        QMHoverButton::setEnabled(enabled);
    }
};
} // namespace

class tst_QMHoverButton : public QObject
{
    Q_OBJECT

    static void styleSecondary(QMHoverButton *button)
    {
        button->setBackgroundColor(kBackground);
        button->setBackgroundHoverColor(kBackgroundHover);
        button->setBackgroundDownColor(kBackgroundDown);
        button->setBackgroundDisableColor(kBackgroundDisabled);
        button->setHasBorder(true);
        button->setBorderColor(kBorder);
        button->setBorderHoverColor(kBorderHover);
        button->setBorderDownColor(kBorderDown);
        button->setTitleColor(kTitle);
        button->setTitleHoverColor(kTitleHover);
        button->setTitleDownColor(kTitleDown);
        button->setTitleDisableColor(kTitleDisabled);
        button->setBorderRadius(6);
        button->setTitle(QStringLiteral("Cancel"));
    }

    // The button is parented to `window`, so Qt's parent ownership deletes it together with the
    // `Host`.
    struct Host {
        QWidget window;
        QMHoverButton *button;
        explicit Host(QMHoverButton *b)
            : button(b)
        {
            window.resize(300, 200);
            b->setParent(&window);
            // The button covers window x 50–149 and y 50–79, so its local point (20,15) is inside
            // it, and local (200,100), which is window (250,150), lies outside.
            b->setGeometry(50, 50, 100, 30);
        }
        /** Shows the window with the pointer resting away from the button. */
        bool show()
        {
            if (!showAndWait(window))
                return false;
            // The pointer rests at window (250,150), outside the button, so the "rest" scenario
            // starts with no hover.
            moveTo(&window, QPoint(250, 150));
            return true;
        }
    };

private slots:
    void looksFollowTheMouse_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("title");
        QTest::newRow("at rest") << "rest" << kBackground << kBorder << kTitle;
        QTest::newRow("under the mouse") << "hover" << kBackgroundHover << kBorderHover << kTitleHover;
        QTest::newRow("pressed") << "press" << kBackgroundDown << kBorderDown << kTitleDown;
        // While the button is still pressed but the pointer is off it, the normal look is expected
        // again.
        QTest::newRow("pressed, then dragged off") << "pressOff" << kBackground << kBorder << kTitle;
        QTest::newRow("left again") << "leave" << kBackground << kBorder << kTitle;
        // When disabled, background and title use the disabled colours, but the border keeps its
        // normal colour even under the mouse.
        QTest::newRow("disabled under the mouse") << "disabled" << kBackgroundDisabled << kBorder << kTitleDisabled;
        // Locking the hover state shows the hover look with the pointer still away from the
        // button.
        QTest::newRow("hover look locked, mouse away") << "locked" << kBackgroundHover << kBorderHover << kTitleHover;
    }

    void looksFollowTheMouse()
    {
        QFETCH(QString, scenario);
        QFETCH(QColor, background);
        QFETCH(QColor, border);
        QFETCH(QColor, title);
        auto *button = new QMHoverButton;
        styleSecondary(button);
        Host host(button);
        QVERIFY(host.show());
        const QPoint inside(20, 15);
        if (scenario == "hover") {
            moveTo(button, inside);
        } else if (scenario == "press") {
            moveTo(button, inside);
            press(button, inside);
        } else if (scenario == "pressOff") {
            moveTo(button, inside);
            press(button, inside);
            // Local (200,100) maps to window (250,150), outside the button.
            moveTo(button, QPoint(200, 100));
        } else if (scenario == "leave") {
            moveTo(button, inside);
            moveTo(&host.window, QPoint(250, 150));
        } else if (scenario == "disabled") {
            button->setEnabled(false);
            moveTo(button, inside);
        } else if (scenario == "locked") {
            button->setIsHoverStateLock(true);
        }
        QCOMPARE(button->drawnBackgroundColor(), background);
        QCOMPARE(button->drawnBorderColor(), border);
        QCOMPARE(button->drawnTitleColor(), title);
        // Releasing here means no press is left pending on the window.
        if (scenario.startsWith("press"))
            release(button, inside);
    }

    // Only the normal colours are set, so hover and press are expected to keep drawing them.
    void unsetStateColoursFallBackToNormal()
    {
        auto *button = new QMHoverButton;
        button->setBackgroundColor(kBackground);
        button->setTitleColor(kTitle);
        Host host(button);
        QVERIFY(host.show());
        moveTo(button, QPoint(20, 15));
        QCOMPARE(button->drawnBackgroundColor(), kBackground);
        press(button, QPoint(20, 15));
        QCOMPARE(button->drawnBackgroundColor(), kBackground);
        QCOMPARE(button->drawnTitleColor(), kTitle);
        release(button, QPoint(20, 15));
    }

    void fillIsPainted()
    {
        QMHoverButton button;
        button.resize(40, 20);
        button.setBackgroundColor(kBackgroundHover);
        const QImage image = renderAlone(button);
        // (20,10) is the centre of the 40×20 button, inside the fill.
        QCOMPARE(QColor(image.pixel(20, 10)), kBackgroundHover);
        button.setIsHoverStateLock(true);
        button.setBackgroundHoverColor(kBackgroundDown);
        // With the hover lock set, painting uses the hover colour and picks up a later change to
        // it.
        QCOMPARE(QColor(renderAlone(button).pixel(20, 10)), kBackgroundDown);
    }

    void clickSendsTheActionWithTheSender()
    {
        auto *button = new QMHoverButton;
        button->setTag(7);
        Host host(button);
        QVERIFY(host.show());
        QList<int> tags;
        // The action receives the button as `sender`, so its tag 7 reaches the list.
        button->setAction([&tags](QMHoverButton *sender) { tags << sender->tag(); });
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        click(button, QPoint(20, 15));
        QCOMPARE(tags, QList<int>({7}));
        QCOMPARE(clicked.count(), 1);

        // Released outside: no action.
        press(button, QPoint(20, 15));
        moveTo(button, QPoint(200, 100));
        release(button, QPoint(200, 100));
        QCOMPARE(tags.size(), 1);

        // A later action replaces the earlier one.
        int second = 0;
        button->setAction([&second](QMHoverButton *) { ++second; });
        click(button, QPoint(20, 15));
        QCOMPARE(tags.size(), 1);
        QCOMPARE(second, 1);
    }

    void resetStateAfterSendAction_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QColor>("afterClick");
        // The pointer stays on the button after the click, so without a reset the hover colour
        // remains; with the reset the normal colour returns.
        QTest::newRow("keeps hover after the click") << false << kBackgroundHover;
        QTest::newRow("back to normal after the click") << true << kBackground;
    }

    void resetStateAfterSendAction()
    {
        QFETCH(bool, reset);
        QFETCH(QColor, afterClick);
        auto *button = new QMHoverButton;
        styleSecondary(button);
        button->setResetStateAfterSendAction(reset);
        Host host(button);
        QVERIFY(host.show());
        moveTo(button, QPoint(20, 15));
        click(button, QPoint(20, 15));
        QCOMPARE(button->drawnBackgroundColor(), afterClick);
    }

    void enabledToAlphaDisablesClicks()
    {
        auto *button = new QMHoverButton;
        Host host(button);
        QVERIFY(host.show());
        int clicks = 0;
        button->setAction([&clicks](QMHoverButton *) { ++clicks; });
        // Turning `enabledToAlpha` off also disables the widget, so the click that follows is
        // ignored.
        button->setEnabledToAlpha(false);
        QVERIFY(!button->enabledToAlpha());
        QVERIFY(!button->isEnabled());
        click(button, QPoint(20, 15));
        QCOMPARE(clicks, 0);
        button->setEnabledToAlpha(true);
        QVERIFY(button->enabledToAlpha());
        click(button, QPoint(20, 15));
        QCOMPARE(clicks, 1);
    }

    void subclassFieldsDecideTheDisabledBorder()
    {
        auto *tab = new TabButton;
        styleSecondary(tab);
        Host host(tab);
        tab->setEnabled(false);
        QCOMPARE(tab->drawnBorderColor(), kBorderHover);
        QCOMPARE(tab->drawnBackgroundColor(), kBackgroundDisabled);
        tab->setEnabled(true);
        QCOMPARE(tab->drawnBorderColor(), kBackground);
        QCOMPARE(tab->drawnBackgroundColor(), kBackground);
    }

    void imagesFollowTheState_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QColor>("image");
        QTest::newRow("at rest") << "rest" << QColor(Qt::red);
        QTest::newRow("under the mouse") << "hover" << QColor(Qt::green);
        QTest::newRow("pressed") << "press" << QColor(Qt::blue);
        QTest::newRow("locked") << "locked" << QColor(Qt::green);
    }

    void imagesFollowTheState()
    {
        QFETCH(QString, scenario);
        QFETCH(QColor, image);
        auto *button = new QMHoverButton;
        button->setImage(solid(Qt::red));
        button->setHoverImage(solid(Qt::green));
        button->setDownImage(solid(Qt::blue));
        Host host(button);
        QVERIFY(host.show());
        if (scenario == "hover" || scenario == "press")
            moveTo(button, QPoint(20, 15));
        if (scenario == "press")
            press(button, QPoint(20, 15));
        if (scenario == "locked")
            button->setIsHoverStateLock(true);
        QCOMPARE(QColor(button->drawnImage().toImage().pixel(1, 1)), image);
        if (scenario == "press")
            release(button, QPoint(20, 15));
    }

    void imageViewShowsTheStateImageAndPassesClicks()
    {
        auto *button = new QMHoverButton;
        auto *label = new QLabel;
        // The label is laid over the button with the same rect and shows the image for the current
        // state; clicks on it must still reach the button's action.
        button->setImageView(label);
        button->setImage(solid(Qt::red));
        button->setHoverImage(solid(Qt::green));
        Host host(button);
        QVERIFY(host.show());
        QCOMPARE(label->geometry(), button->rect());
        QCOMPARE(QColor(label->pixmap().toImage().pixel(1, 1)), QColor(Qt::red));
        int clicks = 0;
        button->setAction([&clicks](QMHoverButton *) { ++clicks; });
        moveTo(button, QPoint(20, 15));
        QCOMPARE(QColor(label->pixmap().toImage().pixel(1, 1)), QColor(Qt::green));
        click(button, QPoint(20, 15));
        QCOMPARE(clicks, 1);
    }

    void checkButtonFlipsBeforeTheAction()
    {
        auto *check = new QMCheckHoverButton;
        check->setImage(solid(Qt::red));
        check->setCheckOnImage(solid(Qt::blue));
        Host host(check);
        QVERIFY(host.show());
        QList<int> seen;
        check->setAction([&seen](QMHoverButton *sender) {
            seen << static_cast<QMCheckHoverButton *>(sender)->state();
        });
        // The state starts at 0, and the action already sees it flipped: the first click shows 1,
        // the second 0.
        QCOMPARE(check->state(), 0);
        click(check, QPoint(20, 15));
        click(check, QPoint(20, 15));
        QCOMPARE(seen, QList<int>({1, 0}));
        // Setting the state directly switches the drawn image to the check-on image and back.
        check->setState(1);
        QCOMPARE(check->state(), 1);
        QCOMPARE(QColor(check->drawnImage().toImage().pixel(1, 1)), QColor(Qt::blue));
        check->setState(0);
        QCOMPARE(QColor(check->drawnImage().toImage().pixel(1, 1)), QColor(Qt::red));
    }

    void selectedImageShowsWhileSelected()
    {
        auto *toggle = new QMHoverButton2;
        toggle->setImage(solid(Qt::red));
        toggle->setHoverImage(solid(Qt::green));
        toggle->setSelectedImage(solid(Qt::blue));
        Host host(toggle);
        QVERIFY(host.show());
        // While selected, the selected image wins over hover; clicking does not clear the
        // selection, and after deselecting, the hover image shows because the pointer is still on
        // the button.
        toggle->setSelected(true);
        moveTo(toggle, QPoint(20, 15));
        QCOMPARE(QColor(toggle->drawnImage().toImage().pixel(1, 1)), QColor(Qt::blue));
        click(toggle, QPoint(20, 15));
        QVERIFY2(toggle->isSelected(), "the owner decides the selected state, not the click");
        toggle->setSelected(false);
        QCOMPARE(QColor(toggle->drawnImage().toImage().pixel(1, 1)), QColor(Qt::green));
    }
};

OVRIN_TEST_MAIN(tst_QMHoverButton)
#include "tst_QMHoverButton.moc"
