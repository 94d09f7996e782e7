#pragma once

/**
 * @brief Size limits of one pane of a QMSplitView along its split axis, in
 * pixels; 0 means no limit.
 */
class QMSubviewConstraint
{
public:
    double minSize() const { return m_minSize; }
    void setMinSize(double size) { m_minSize = size; }
    double maxSize() const { return m_maxSize; }
    void setMaxSize(double size) { m_maxSize = size; }
    /** @brief Kept for the panes' description; collapsing is not offered. */
    bool canCollapse() const { return m_canCollapse; }
    void setCanCollapse(bool canCollapse) { m_canCollapse = canCollapse; }

    bool hasSizeContraints() const { return m_minSize > 0 || m_maxSize > 0; }

private:
    double m_minSize = 0;
    double m_maxSize = 0;
    bool m_canCollapse = false;
};
