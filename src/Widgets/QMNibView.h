#pragma once

#include <type_traits>
#include <utility>

class QWidget;
class QMNibView;

template<class T, class... Args>
T *loadForNib(QWidget *parent = nullptr, Args &&...args);

/**
 * @brief The two steps every view of the program goes through when it is made:
 * building its subviews, then waking up.
 *
 * A view class mixes this in (after its Qt base) and overrides
 * buildInterface() to create and place its subviews in code, and
 * awakeFromNib() for the set-up that needs the finished view tree (colours,
 * texts, observers). Overrides call the inherited version first, so a base
 * class is complete before its subclass goes on.
 *
 * Both are run, in that order and exactly once, by loadForNib<T>(); they are
 * never called from a constructor, so the overrides of the most derived class
 * take part. A view made with plain `new` gets neither step.
 */
class QMNibView
{
public:
    virtual ~QMNibView();

    /** @brief True once loadForNib() has run both steps on this view. */
    bool isAwake() const { return m_awake; }

protected:
    /** @brief Creates and places the subviews. Runs before awakeFromNib(). */
    virtual void buildInterface();
    /** @brief Set-up that relies on the finished subviews. Runs once, last. */
    virtual void awakeFromNib();

private:
    template<class T, class... Args>
    friend T *loadForNib(QWidget *parent, Args &&...args);
    void runNibSteps();

    bool m_awake = false;
};

/**
 * @brief Makes a view of class @p T under @p parent, builds its subviews and
 * wakes it: the program's "load from the interface file named after the class".
 *
 *     auto *panel = loadForNib<QMAboutWindow>(mainWindow);
 *
 * Ownership follows Qt: the parent owns the view; without a parent the caller
 * owns it (a parentless window is a top-level window). Arguments after the
 * parent go to the constructor after it.
 */
template<class T, class... Args>
T *loadForNib(QWidget *parent, Args &&...args)
{
    static_assert(std::is_base_of_v<QMNibView, T>, "loadForNib needs a QMNibView");
    static_assert(std::is_base_of_v<QWidget, T>, "loadForNib makes widgets");
    T *view = new T(parent, std::forward<Args>(args)...);
    static_cast<QMNibView *>(view)->runNibSteps();
    return view;
}
