/*
 * Checks the two-step nib loading of views: loadForNib runs buildInterface and then awakeFromNib,
 * and each override calls its base first, while plain construction runs neither step. The global
 * g_steps list records each step in call order, and init clears it, so each case compares the
 * whole sequence. It also checks that a window loaded without a parent becomes a frameless
 * top-level, and that one loaded with a parent becomes a child panel owned by that parent.
 */
#include "Widgets/QMColorView.h"
#include "Widgets/QMNibView.h"
#include "Widgets/QMWindow.h"
#include "TestSupport/TestEnvironment.h"

#include <QLabel>
#include <QPointer>

namespace {
// Shared by all cases; the order of entries is the order of the calls.
QStringList g_steps;

class BaseView : public QMColorView
{
public:
    using QMColorView::QMColorView;
    QLabel *caption = nullptr;

protected:
    void buildInterface() override
    {
        // The base builds first, so its subviews exist before this level adds the caption.
        QMColorView::buildInterface();
        caption = new QLabel(this);
        g_steps << QStringLiteral("base build");
    }
    void awakeFromNib() override
    {
        QMColorView::awakeFromNib();
        g_steps << QStringLiteral("base awake");
    }
};

class DerivedView : public BaseView
{
public:
    using BaseView::BaseView;
    // Set during awake, to show that buildInterface had already created the caption.
    bool captionExistedAtAwake = false;

protected:
    void buildInterface() override
    {
        BaseView::buildInterface();
        g_steps << QStringLiteral("derived build");
    }
    void awakeFromNib() override
    {
        BaseView::awakeFromNib();
        captionExistedAtAwake = caption != nullptr;
        // Relies on buildInterface having run first; plain construction never reaches this code.
        caption->setText(QStringLiteral("ready"));
        g_steps << QStringLiteral("derived awake");
    }
};
} // namespace

class tst_QMNibView : public QObject
{
    Q_OBJECT
private slots:
    void init() { g_steps.clear(); }

    void buildsThenWakesOnceBaseFirst()
    {
        QPointer<DerivedView> guard;
        {
            QWidget parent;
            auto *view = loadForNib<DerivedView>(&parent);
            QCOMPARE(g_steps, QStringList({QStringLiteral("base build"), QStringLiteral("derived build"),
                                           QStringLiteral("base awake"), QStringLiteral("derived awake")}));
            QVERIFY(view->isAwake());
            QVERIFY(view->captionExistedAtAwake);
            QCOMPARE(view->caption->text(), QStringLiteral("ready"));
            QCOMPARE(view->parentWidget(), &parent);
            guard = view;
        }
        // Leaving the scope destroys parent, which deletes the loaded view, so the guard reads
        // null.
        QVERIFY2(guard.isNull(), "the parent owns the loaded view");
    }

    void plainConstructionRunsNeitherStep()
    {
        DerivedView view;
        QVERIFY(g_steps.isEmpty());
        QVERIFY(!view.isAwake());
        QVERIFY(view.caption == nullptr);
    }

    void windowsLoadAsTopLevelOrAsChildPanel()
    {
        std::unique_ptr<QMWindow> topLevel(loadForNib<QMWindow>());
        QVERIFY(topLevel->isWindow());
        QVERIFY(topLevel->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!topLevel->isChildPanel());

        QWidget host;
        auto *panel = loadForNib<QMWindow>(&host);
        QVERIFY(!panel->isWindow());
        QVERIFY(panel->isChildPanel());
        QCOMPARE(panel->parentWidget(), &host);
        QVERIFY(panel->isAwake());
    }
};

OVRIN_TEST_MAIN(tst_QMNibView)
#include "tst_QMNibView.moc"
