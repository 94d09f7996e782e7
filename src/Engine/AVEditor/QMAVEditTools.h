#pragma once

/**
 * @brief Process-wide engine flags that the shell sets.
 *
 * `openWorkType` is 1 while a file panel or an open request is under way
 * and 0 for a new project or a recent file; at launch it tells whether the
 * program was started with a document. Main thread.
 */
class QMAVEditTools
{
public:
    static QMAVEditTools &instance();
    /** @brief Tests: a fresh instance with every flag at its default. */
    static void resetForTests();

    int openWorkType() const { return m_openWorkType; }
    void setOpenWorkType(int openWorkType) { m_openWorkType = openWorkType; }

private:
    QMAVEditTools() = default;
    int m_openWorkType = 0;
};
