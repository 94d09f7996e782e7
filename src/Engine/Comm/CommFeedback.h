#pragma once

/**
 * @brief The feedback form of the shared utilities framework.
 *
 * There is no feedback server: the form is the product's support page, opened
 * in the browser (the support address of the framework's application record,
 * else the one of the build). Nothing is sent from the program. Main thread.
 */
class CommFeedback
{
public:
    CommFeedback() = delete;

    /** @brief Opens the support page; false when it could not be opened. */
    static bool submit();
};
