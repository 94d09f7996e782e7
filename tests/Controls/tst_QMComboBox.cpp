/*
 * Exercises the drop-down box and its list view inside a 1000 by 800 test host. Most tests build a
 * box with makeBox, open its list with a centre click through openList, then check the list's
 * frame, rows, hover look and what the box reports. Choices reach the test through the box's
 * selected block, which appends them to m_choices. init clears that list and makes a fresh host,
 * and cleanup destroys it. Some tests load the list view on its own to drive its colour mode and
 * its selection handling without a box.
 */
#include "Widgets/QMWindowContentView.h"
#include "TestSupport/TestEnvironment.h"
#include "Controls/DialogTestSupport.h"
#include "Controls/QMComboBox.h"
#include "Controls/QMMenuTableCellView.h"
#include "Controls/QMMenuTableView.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

using namespace DialogTest;

namespace {
// Builds count texts stepping by ten from 5, so entries(5) gives 5, 15, 25, 35, 45 and row 2 reads
// "25"; a count of 0 gives an empty list.
QStringList entries(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::number(5 + 10 * i));
    return list;
}

// One report from the box's selected block: the chosen text and its image name, which stays null
// when the box has no image list.
struct Choice
{
    QString text;
    QString imageName;
};
} // namespace

class tst_QMComboBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;
    QPointer<QMComboBox> m_box;
    // Filled in call order by the selected block set in makeBox; cleared in init so each test sees
    // only its own choices.
    QList<Choice> m_choices;

    // The box is parented to the host's content view and given the host as its super window. Its
    // title starts as the first entry, or an empty string when texts is empty. The two border
    // colours set here are the ones later tests compare against for the open and closed states.
    QMComboBox *makeBox(const QRect &frame, const QStringList &texts)
    {
        auto *box = loadForNib<QMComboBox>(m_host->contextView());
        box->setGeometry(frame);
        box->setSuperWindow(m_host.get());
        box->setTextList(texts);
        box->setTitle(texts.value(0));
        box->setNormalBorderColor(QColor(122, 122, 122));
        box->setHoverBorderColor(QColor(95, 162, 226));
        box->setArrowImageName(QStringLiteral("arrowList"));
        box->setHoverArrowImageName(QStringLiteral("arrowListHover"));
        box->setSelectedBlock([this](const QString &text, const QString &image) { m_choices.append({text, image}); });
        box->show();
        return box;
    }

    // Returns whatever list the box holds after the click, or null when the click opened none, as
    // for a disabled box.
    QMMenuTableView *openList(QMComboBox *box)
    {
        clickCentre(box);
        return box->existingMenuView();
    }

private slots:
    void init()
    {
        // The 800-pixel height is what a box placed at y 700 outgrows when its list would open
        // below.
        m_host = shownHost(QSize(1000, 800));
        QVERIFY(m_host);
        m_choices.clear();
    }

    void cleanup()
    {
        m_host.reset();
    }

    // Heights follow 10 plus 30 per entry, capped at 300. For example, 3 entries give 10 + 90 =
    // 100, while 10 entries would give 310 and are held to 300.
    void listHeightFollowsEntriesUpToTheCap_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 10;
        QTest::newRow("one") << 1 << 40;
        QTest::newRow("three") << 3 << 100;
        QTest::newRow("five intervals") << 5 << 160;
        QTest::newRow("nine") << 9 << 280;
        QTest::newRow("ten, capped") << 10 << 300;
        QTest::newRow("forty, capped") << 40 << 300;
    }

    void listHeightFollowsEntriesUpToTheCap()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        QCOMPARE(QMMenuTableView::heightForEntryCount(count), height);
        QMComboBox *box = makeBox(QRect(100, 120, 150, 30), entries(count));
        QMMenuTableView *list = openList(box);
        QVERIFY(list);
        QVERIFY(list->isVisible());
        // The open list is a child of the host window, not of the box or its content view.
        QCOMPARE(list->parentWidget(), m_host.get());
        // As wide as the box, its top edge on the box's bottom edge.
        const QPoint boxTopLeft = box->mapTo(m_host.get(), QPoint(0, 0));
        QCOMPARE(list->geometry(), QRect(boxTopLeft.x(), boxTopLeft.y() + box->height(), box->width(), height));
        QCOMPARE(list->numberOfRowsInTableView(), count);
        // While the list is open the box shows the hover border colour set in makeBox.
        QCOMPARE(box->borderColor(), QColor(95, 162, 226));
    }

    void listOpensAboveWhenItDoesNotFitBelow()
    {
        // Opened below, the 160-pixel list of five entries would run from the box's bottom at 730
        // to 890, past the 800-pixel host. It is therefore placed with its bottom edge on the
        // box's top edge.
        QMComboBox *box = makeBox(QRect(100, 700, 150, 30), entries(5));
        QMMenuTableView *list = openList(box);
        QVERIFY(list);
        const QPoint boxTopLeft = box->mapTo(m_host.get(), QPoint(0, 0));
        QCOMPARE(list->geometry(), QRect(boxTopLeft.x(), boxTopLeft.y() - 160, 150, 160));
    }

    void choosingARowSetsTheTitleAndReportsIt()
    {
        QMComboBox *box = makeBox(QRect(100, 120, 150, 30), entries(5));
        QPointer<QMMenuTableView> list = openList(box);
        QVERIFY(list);
        QMMenuTableCellView *row = list->tableView_viewForTableColumn_row(2);
        QVERIFY(row);
        QCOMPARE(row->text(), QStringLiteral("25"));
        clickCentre(row);
        QCOMPARE(m_choices.size(), 1);
        QCOMPARE(m_choices.at(0).text, QStringLiteral("25"));
        // No image list was set, so the report carries a null image name.
        QVERIFY(m_choices.at(0).imageName.isNull());
        QCOMPARE(box->title(), QStringLiteral("25"));
        QCOMPARE(box->shownText(), QStringLiteral("25"));
        // Choosing closes the list, so the border falls back to its normal colour.
        QCOMPARE(box->borderColor(), QColor(122, 122, 122));
        // The list is deleted later rather than at once, so the check polls until the guarded
        // pointer clears.
        QTRY_VERIFY(!list);
    }

    void rowsWithIconsReportTheirImageName()
    {
        QMComboBox *box = makeBox(QRect(100, 120, 150, 30), {QStringLiteral("MP4"), QStringLiteral("MOV")});
        // Setting images shows the box's icon and gives rows their own image names. Each row's
        // hover image is its name with "Hover" appended, and its title starts 29 points in.
        box->setImageList({QStringLiteral("mp4"), QStringLiteral("mov")});
        QVERIFY(box->iconImageView()->isVisibleTo(box));
        QMMenuTableView *list = openList(box);
        QMMenuTableCellView *row = list->tableView_viewForTableColumn_row(1);
        QCOMPARE(row->imageName(), QStringLiteral("mov"));
        QCOMPARE(row->hoverImageName(), QStringLiteral("movHover"));
        QCOMPARE(row->titleLeading(), 29);
        clickCentre(row);
        QCOMPARE(m_choices.size(), 1);
        QCOMPARE(m_choices.at(0).text, QStringLiteral("MOV"));
        QCOMPARE(m_choices.at(0).imageName, QStringLiteral("mov"));
    }

    void rowsTakeTheirHoverLookUnderTheMouse()
    {
        QMComboBox *box = makeBox(QRect(100, 120, 150, 30), entries(3));
        QMMenuTableView *list = openList(box);
        QMMenuTableCellView *row = list->tableView_viewForTableColumn_row(0);
        // The pointer moves over the centre of the first row, then off to a corner of the box;
        // each change is polled because hover follows the moves.
        WidgetTest::moveTo(row, row->rect().center());
        QTRY_VERIFY(row->isHovered());
        QCOMPARE(row->bgView()->color(), QColor(243, 247, 250));
        QCOMPARE(row->titleLabel()->palette().color(QPalette::WindowText), QColor(95, 162, 226));
        WidgetTest::moveTo(box, QPoint(2, 2));
        QTRY_VERIFY(!row->isHovered());
        QCOMPARE(row->bgView()->color(), QColor(Qt::white));
        QCOMPARE(row->titleLabel()->palette().color(QPalette::WindowText), QColor(51, 51, 51));
    }

    void colourModeReportsNoTextThenTheColourThenCloses()
    {
        // The list is loaded straight into the host with no box, so it has only the blocks this
        // test sets on it.
        QPointer<QMMenuTableView> list = loadForNib<QMMenuTableView>(m_host.get());
        // The frame uses the same height rule a box would use, here 100 for three colours.
        list->setFrame_display(QRect(50, 50, 120, QMMenuTableView::heightForEntryCount(3)), true);
        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
        list->setColorList(colours);
        list->show();
        QStringList calls;
        list->setSelectedBlock([&calls](const QString &text, const QString &image) {
            calls.append(QStringLiteral("text:%1:%2").arg(text.isNull() ? "none" : text, image.isNull() ? "none" : image));
        });
        list->setSelectedColorBlock([&calls](const QColor &colour) { calls.append(QStringLiteral("colour:") + colour.name()); });
        QVERIFY(list->isColorMode());
        QCOMPARE(list->numberOfRowsInTableView(), 3);
        QMMenuTableCellView *row = list->tableView_viewForTableColumn_row(1);
        QCOMPARE(row->backGroundColor(), QColor(Qt::green));
        // Colour rows carry their colour as background and no text.
        QVERIFY(row->text().isEmpty());
        clickCentre(row);
        // Choosing a colour row first calls the text block with a null text and null image, then
        // the colour block, in that order.
        QCOMPARE(calls, (QStringList{QStringLiteral("text:none:none"), QStringLiteral("colour:#00ff00")}));
        QTRY_VERIFY(!list);
    }

    void selectionOutsideTheRowsReportsNothing_data()
    {
        QTest::addColumn<int>("row");
        // Indices with no row: -1 means nothing is selected, and 5 and 1000 lie past the last of
        // five rows.
        QTest::newRow("no selection") << -1;
        QTest::newRow("past the end") << 5;
        QTest::newRow("far past the end") << 1000;
    }

    void selectionOutsideTheRowsReportsNothing()
    {
        QFETCH(int, row);
        QMMenuTableView *list = loadForNib<QMMenuTableView>(m_host.get());
        list->setTextList(entries(5));
        int calls = 0;
        list->setSelectedBlock([&calls](const QString &, const QString &) { ++calls; });
        list->selectRow(row);
        // A selection change on a row that does not exist neither reports nor dismisses the list.
        // Asking for that row's cell view gives null.
        list->tableViewSelectionDidChange();
        QCOMPARE(calls, 0);
        QVERIFY(!list->isDismissed());
        QVERIFY(!list->tableView_viewForTableColumn_row(row));
    }

    void selectedIndexOutsideTheListIsIgnored_data()
    {
        // Each row gives the index passed, the text the box should show and the index it should
        // keep. Out-of-range indices leave the shown text at the title and the kept index at 0. 2
        // to the 40th would become 0 if cut to 32 bits, and would then wrongly show "5".
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("kept");
        QTest::newRow("first") << qint64(0) << "5" << qint64(0);
        QTest::newRow("last") << qint64(4) << "45" << qint64(4);
        QTest::newRow("negative") << qint64(-1) << "title" << qint64(0);
        QTest::newRow("one past the end") << qint64(5) << "title" << qint64(0);
        QTest::newRow("second") << qint64(1) << "15" << qint64(1);
        QTest::newRow("beyond 32 bits") << (qint64(1) << 40) << "title" << qint64(0);
    }

    void selectedIndexOutsideTheListIsIgnored()
    {
        QFETCH(qint64, index);
        QFETCH(QString, shown);
        QFETCH(qint64, kept);
        QMComboBox *box = makeBox(QRect(100, 120, 150, 30), entries(5));
        // The title is set after makeBox so that a rejected index visibly leaves "title" on show.
        // A valid index changes only the shown text, never the title.
        box->setTitle(QStringLiteral("title"));
        box->setSelectedIndex(index);
        QCOMPARE(box->shownText(), shown);
        QCOMPARE(box->selectedIndex(), kept);
        QCOMPARE(box->title(), QStringLiteral("title"));
    }

    void disabledBoxOpensNothing()
    {
        QMComboBox *box = makeBox(QRect(100, 120, 150, 30), entries(5));
        // Disabled, the box takes a ten-percent black fill and a click opens no list. Enabling
        // restores its fill and lets the next click open one.
        box->setEnable(false);
        QCOMPARE(box->color(), QColor::fromRgbF(0, 0, 0, 0.1f));
        clickCentre(box);
        QVERIFY(!box->existingMenuView());
        box->setEnable(true);
        QCOMPARE(box->color(), QColor(243, 247, 250));
        QVERIFY(openList(box));
    }

    void pressOutsideClosesTheListAndGoesOn()
    {
        // A button elsewhere in the content view, to check that the press that closes the list
        // still reaches what it landed on.
        auto *other = new QPushButton(QStringLiteral("Other"), m_host->contextView());
        other->setGeometry(600, 600, 120, 40);
        other->show();
        QSignalSpy clicked(other, &QPushButton::clicked);
        QMComboBox *box = makeBox(QRect(100, 120, 150, 30), entries(5));
        QPointer<QMMenuTableView> list = openList(box);
        QVERIFY(list);
        clickCentre(other);
        QCOMPARE(clicked.count(), 1);
        QTRY_VERIFY(!list);
        QVERIFY(m_choices.isEmpty());
        // Closing without a choice restores the normal border and leaves the title at the first
        // entry set by makeBox.
        QCOMPARE(box->borderColor(), QColor(122, 122, 122));
        QCOMPARE(box->title(), QStringLiteral("5"));
    }

    void listIsNotClippedByTheDialogHoldingTheBox()
    {
        // The box sits low in a small child panel; its list belongs to the top-level window.
        auto *panel = new QWidget(m_host->contextView());
        // Panel offset 300,200 plus box offset 20,100 put the box at 320,300. Its list opens at
        // 320,330 and reaches 490, well past the panel's bottom at 350, yet is shown whole because
        // it belongs to the host.
        panel->setGeometry(300, 200, 300, 150);
        panel->show();
        auto *box = loadForNib<QMComboBox>(panel);
        box->setGeometry(20, 100, 100, 30);
        // The super window here is the panel, yet the list still goes to the top-level window.
        box->setSuperWindow(panel);
        box->setTextList(entries(5));
        box->show();
        QMMenuTableView *list = openList(box);
        QVERIFY(list);
        QCOMPARE(list->parentWidget(), m_host.get());
        QCOMPARE(list->geometry(), QRect(320, 330, 100, 160));
    }
};

OVRIN_TEST_MAIN(tst_QMComboBox)
#include "tst_QMComboBox.moc"
