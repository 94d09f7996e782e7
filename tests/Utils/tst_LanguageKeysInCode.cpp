/*
 * Checks that every text key the program's sources look up has an English text, by scanning the
 * C++ sources as text instead of building them. KeyScanner takes each file through addFile, which
 * blanks comments, records the stems of quoted includes and collects function and lambda
 * definitions. keys() then grows the set of look-up helpers until no pass adds one, and resolves
 * each call's key argument to string literals by following initialisers, row tables and key-named
 * functions. The helper set is built on the first keys() or helpers() call and kept, so all files
 * must be added before either is called. The test slots first check the scanner on small sources,
 * then run it over the src folder plus the titles of the shipped templates.
 */
#include "Utils/ResourceFolder.h"
#include "TestSupport/TestEnvironment.h"

#include "Utils/LanguageTables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

/**
 * Finds the text keys the program's sources look up, without building them.
 *
 * A look-up is a call of AppSettings::GetAppLang or of a helper that hands
 * one of its parameters on to a look-up (`lang(key)`, `caption(key)`, a
 * lambda `makeItem(key, ...)`, `newItem(titleKey, ...)`), found again and
 * again until no new helper turns up. A helper defined in X.cpp or X.h counts
 * in those files and in every file that includes X.h. The key of a call is
 * every string literal of its key argument; when the argument is a name, the
 * literals of that name's initialiser or range (`ratioKeys[] = {...}`,
 * `key = kindTextKey(...)`, `key : finishActionKeys()`) and of the bodies of
 * functions named like a key (`titleKey()`, `kindTextKey`) it calls.
 * Comments are blanked first, so a key named in a comment is not a use.
 */
class KeyScanner
{
public:
    void addFile(const QString &path, const QString &text)
    {
        File file;
        file.path = path;
        // completeBaseName drops only the last suffix, so A.cpp and A.h share the stem A, which
        // helperApplies matches helpers on.
        file.stem = QFileInfo(path).completeBaseName();
        // Blanking keeps every character count and newline, so positions found in code are
        // positions in the original text.
        file.code = withoutComments(text);
        // Only quoted includes are recorded; angle-bracket includes are ignored.
        static const QRegularExpression include(QStringLiteral("#include\\s+\"([^\"]+)\""));
        for (auto it = include.globalMatch(file.code); it.hasNext();)
            file.includedStems.insert(QFileInfo(it.next().captured(1)).completeBaseName());
        // Definitions are only gathered here; whether one becomes a helper is decided in
        // findHelpers, once every file is known.
        findDefinitions(file);
        m_files.append(file);
    }

    /** @brief Key → the files that look it up. */
    QMap<QString, QStringList> keys()
    {
        // Helpers are searched only on the first call, so files added after it add no helpers.
        findHelpers();
        QMap<QString, QStringList> found;
        for (const File &file : std::as_const(m_files)) {
            for (const Call &call : callsIn(file)) {
                // Depth 0 lets keysOfArgument follow every name of the argument; a file that looks
                // a key up several times is listed once for it.
                for (const QString &key : keysOfArgument(file, call.argument, 0))
                    addOnce(found[key], file.path);
            }
        }
        return found;
    }

    /** @brief The look-up helpers found, as name → parameter index of the key. */
    QMap<QString, int> helpers()
    {
        findHelpers();
        QMap<QString, int> names;
        for (const Helper &helper : std::as_const(m_helpers))
            names.insert(helper.name, helper.keyIndex);
        return names;
    }

    static QString withoutComments(const QString &text)
    {
        QString code = text;
        const qsizetype size = code.size();
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = code.at(i);
            if (c == u'"' || c == u'\'') {
                // endOfLiteral returns the position after the literal; the -1 offsets the loop's
                // ++i.
                i = endOfLiteral(code, i) - 1;
            } else if (c == u'/' && i + 1 < size && code.at(i + 1) == u'/') {
                // Blanking stops at the newline, which the loop's ++i then steps over.
                while (i < size && code.at(i) != u'\n')
                    code[i++] = u' ';
            } else if (c == u'/' && i + 1 < size && code.at(i + 1) == u'*') {
                // An unclosed block comment blanks everything to the end of the text.
                while (i < size && !(code.at(i) == u'*' && i + 1 < size && code.at(i + 1) == u'/')) {
                    if (code.at(i) != u'\n')
                        code[i] = u' ';
                    ++i;
                }
                if (i + 1 < size) {
                    code[i] = u' ';
                    code[i + 1] = u' ';
                    ++i;
                }
            }
        }
        return code;
    }

    /** @brief The string literals of @p expression, in order. */
    static QStringList literalsIn(const QString &expression)
    {
        QStringList literals;
        for (qsizetype i = 0; i < expression.size(); ++i) {
            const QChar c = expression.at(i);
            // Character literals are skipped so that a quote character written as a char literal
            // does not open a string.
            if (c == u'\'') {
                i = endOfLiteral(expression, i) - 1;
            } else if (c == u'"' && !(i > 0 && expression.at(i - 1) == u'R')) {
                const qsizetype end = endOfLiteral(expression, i);
                // The text between the quotes is kept as written, escapes unresolved: for "save"
                // at i = 0, end is 6 and mid(1, 4) gives save.
                literals.append(expression.mid(i + 1, end - i - 2));
                i = end - 1;
            }
        }
        return literals;
    }

private:
    // One function or named lambda: its name, the name of each parameter in order (empty where
    // none could be read), and its body from the opening brace through the closing one.
    struct Definition
    {
        QString name;
        QStringList parameters;
        QString body;
    };

    struct File
    {
        // Path as given to addFile, used only to report where a key is looked up.
        QString path;
        QString stem;
        QString code;
        // completeBaseName of each quoted include, for helperApplies.
        QSet<QString> includedStems;
        QList<Definition> definitions;
    };

    // A function whose parameter at keyIndex reaches a look-up, so the argument at that index in
    // its calls is a key.
    struct Helper
    {
        QString name;
        // Counts from 0 over the call's top-level arguments.
        int keyIndex;
        QString stem; ///< empty: every file
    };

    struct Call
    {
        QString argument;
    };

    // Returns the position just after the literal whose quote is at start; an ordinary literal
    // also ends at a newline or the end of the text, and a backslash skips the next character, so
    // for "a\"b" the scan jumps from the backslash at 2 to 4 and returns 6.
    static qsizetype endOfLiteral(const QString &code, qsizetype start)
    {
        const QChar quote = code.at(start);
        // A raw string R"(...)" ends at )" and knows no escapes.
        if (quote == u'"' && start > 0 && code.at(start - 1) == u'R') {
            const qsizetype open = code.indexOf(u'(', start);
            // The delimiter between the quote and '(' must come again before the closing quote:
            // R"x(...)x" closes at )x".
            const QString closing = u')' + code.mid(start + 1, open - start - 1) + u'"';
            const qsizetype end = code.indexOf(closing, open);
            // An unclosed raw string runs to the end of the text.
            return end < 0 ? code.size() : end + closing.size();
        }
        qsizetype i = start + 1;
        while (i < code.size() && code.at(i) != quote && code.at(i) != u'\n')
            i += code.at(i) == u'\\' ? 2 : 1;
        // qMin keeps an unclosed literal at the end of the text from pointing past it.
        return qMin(i + 1, code.size());
    }

    /** @brief The position after the bracket that closes the one at @p open. */
    static qsizetype matching(const QString &code, qsizetype open)
    {
        // Only the bracket kind at open is counted and literals are skipped; an unbalanced list
        // returns the text's size.
        const QChar opener = code.at(open);
        const QChar closer = opener == u'(' ? u')' : opener == u'[' ? u']' : u'}';
        int depth = 0;
        for (qsizetype i = open; i < code.size(); ++i) {
            const QChar c = code.at(i);
            if (c == u'"' || c == u'\'')
                i = endOfLiteral(code, i) - 1;
            else if (c == opener)
                ++depth;
            else if (c == closer && --depth == 0)
                return i + 1;
        }
        return code.size();
    }

    /** @brief The bracket that opens the one closing at @p close. */
    static qsizetype opening(const QString &code, qsizetype close)
    {
        const QChar closer = code.at(close);
        // Scans backwards without skipping literals; -1 means no opener was found, which callers
        // treat as no match.
        const QChar opener = closer == u')' ? u'(' : u'[';
        int depth = 0;
        for (qsizetype i = close; i >= 0; --i) {
            const QChar c = code.at(i);
            if (c == closer)
                ++depth;
            else if (c == opener && --depth == 0)
                return i;
        }
        return -1;
    }

    // Returns the last non-space position at or before i, or -1 when there is none.
    static qsizetype skipSpaceBack(const QString &code, qsizetype i)
    {
        while (i >= 0 && code.at(i).isSpace())
            --i;
        return i;
    }

    // Returns the identifier whose last character is at end, or an empty string when that
    // character is no letter, digit or underscore.
    static QString identifierEndingAt(const QString &code, qsizetype end)
    {
        qsizetype start = end;
        while (start >= 0 && (code.at(start).isLetterOrNumber() || code.at(start) == u'_'))
            --start;
        return code.mid(start + 1, end - start);
    }

    // Words that can stand before a parenthesised list and a brace without naming a function, as
    // in if (x) {, so findDefinitions skips them.
    static bool isKeyword(const QString &word)
    {
        static const QSet<QString> keywords{"if", "for", "while", "switch", "catch", "return", "sizeof", "do", "else",
                                            "decltype", "alignof", "static_assert", "noexcept"};
        return keywords.contains(word);
    }

    /** @brief The top-level, comma-separated pieces of the list between @p open and its closing bracket. */
    static QStringList splitList(const QString &code, qsizetype open)
    {
        // end is the position of the closing bracket itself.
        const qsizetype end = matching(code, open) - 1;
        QStringList pieces;
        int depth = 0;
        qsizetype start = open + 1;
        for (qsizetype i = open + 1; i < end; ++i) {
            const QChar c = code.at(i);
            if (c == u'"' || c == u'\'') {
                i = endOfLiteral(code, i) - 1;
            } else if (c == u'(' || c == u'[' || c == u'{' || c == u'<') {
                ++depth;
            } else if (c == u')' || c == u']' || c == u'}' || (c == u'>' && depth > 0 && code.at(i - 1) != u'-')) {
                --depth;
            } else if (c == u',' && depth == 0) {
                pieces.append(code.mid(start, i - start).trimmed());
                start = i + 1;
            }
        }
        const QString last = code.mid(start, end - start).trimmed();
        // An empty list such as () gives no pieces, while (a,) gives a and one empty piece.
        if (!last.isEmpty() || !pieces.isEmpty())
            pieces.append(last);
        return pieces;
    }

    static QString parameterName(const QString &parameter)
    {
        // The default value after '=' is cut first: const char *key gives key, int values[3] = {}
        // gives values, std::function<void()> act gives act.
        QString declaration = parameter.section(u'=', 0, 0).trimmed();
        qsizetype end = declaration.size() - 1;
        while (end >= 0 && declaration.at(end) == u']') // an array parameter
            end = skipSpaceBack(declaration, opening(declaration, end) - 1);
        return end < 0 ? QString() : identifierEndingAt(declaration, end);
    }

    // Every identifier of the expression outside literals, qualified or not; findHelpers uses it
    // to see whether a parameter name reaches a look-up's key argument.
    static QSet<QString> identifiersIn(const QString &expression)
    {
        static const QRegularExpression identifier(QStringLiteral("\\b[A-Za-z_]\\w*\\b"));
        QSet<QString> names;
        const QString code = blankLiterals(expression);
        for (auto it = identifier.globalMatch(code); it.hasNext();)
            names.insert(it.next().captured());
        return names;
    }

    // Replaces each string and character literal, quotes included, with as many spaces, so
    // positions in the result match the expression.
    static QString blankLiterals(const QString &expression)
    {
        QString code = expression;
        for (qsizetype i = 0; i < code.size(); ++i) {
            if (code.at(i) == u'"' || code.at(i) == u'\'') {
                const qsizetype end = endOfLiteral(code, i);
                for (qsizetype j = i; j < end; ++j)
                    code[j] = u' ';
                i = end - 1;
            }
        }
        return code;
    }

    /** Functions and named lambdas: NAME(params) [const ...] { body }, auto NAME = [..](params) { body }. */
    static void findDefinitions(File &file)
    {
        const QString &code = file.code;
        static const QSet<QString> qualifiers{"const", "override", "noexcept", "mutable", "final"};
        // Every '{' outside a literal is tried, including those nested in other bodies, so a
        // lambda inside a function is found as a definition of its own while its text also stays
        // in the enclosing body.
        for (qsizetype brace = 0; brace < code.size(); ++brace) {
            const QChar c = code.at(brace);
            if (c == u'"' || c == u'\'') {
                brace = endOfLiteral(code, brace) - 1;
                continue;
            }
            if (c != u'{')
                continue;
            qsizetype i = skipSpaceBack(code, brace - 1);
            // Steps back over trailing qualifiers such as const or noexcept to reach the ')' of
            // the parameter list.
            while (i >= 0 && (code.at(i).isLetterOrNumber() || code.at(i) == u'_')) {
                const QString word = identifierEndingAt(code, i);
                if (!qualifiers.contains(word))
                    break;
                i = skipSpaceBack(code, i - word.size());
            }
            // A brace after a name, an '=' or a comma, as in QStringList keys{...}, is no
            // definition.
            if (i < 0 || code.at(i) != u')')
                continue;
            const qsizetype open = opening(code, i);
            if (open < 0)
                continue;
            qsizetype before = skipSpaceBack(code, open - 1);
            if (before >= 0 && code.at(before) == u']') { // a lambda: NAME = [capture](...)
                before = skipSpaceBack(code, opening(code, before) - 1);
                // Only a lambda bound to a name with '=' is kept, since a call needs a name to
                // match.
                if (before < 0 || code.at(before) != u'=')
                    continue;
                before = skipSpaceBack(code, before - 1);
            }
            if (before < 0)
                continue;
            const QString name = identifierEndingAt(code, before);
            // isKeyword keeps if (...) { and the like out; a leading digit rules out numbers.
            if (name.isEmpty() || name.at(0).isDigit() || isKeyword(name))
                continue;
            Definition definition;
            definition.name = name;
            // For [&](int tag, const char *key, std::function<void()> act) this gives tag, key and
            // act.
            for (const QString &parameter : splitList(code, open))
                definition.parameters.append(parameterName(parameter));
            // The body runs through the matching brace, so calls made in nested lambdas belong to
            // it too.
            definition.body = code.mid(brace, matching(code, brace) - brace);
            file.definitions.append(definition);
        }
    }

    bool helperApplies(const Helper &helper, const File &file) const
    {
        // A helper with no stem (GetAppLang) applies everywhere; the others apply in files of
        // their own stem and in files that include a header of that stem by any folder path.
        return helper.stem.isEmpty() || helper.stem == file.stem || file.includedStems.contains(helper.stem);
    }

    /** @brief The key arguments of every look-up call in @p code of @p file. */
    QList<Call> callsIn(const File &file, const QString &code) const
    {
        QList<Call> calls;
        for (const Helper &helper : m_helpers) {
            if (!helperApplies(helper, file))
                continue;
            // The look-behind rejects a name right after a word character, '.' or '>', while
            // AppSettings::GetAppLang( still matches through its '::'.
            const QRegularExpression call(QStringLiteral("(?<![\\w.>])%1\\s*\\(").arg(helper.name)); // not a.lang( or a->lang(
            for (auto it = call.globalMatch(code); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                const qsizetype open = match.capturedEnd() - 1;
                // The helper's own definition, such as lang(const char *key) {, looks like a call
                // and is skipped.
                if (isDefinitionAt(code, open))
                    continue;
                const QStringList arguments = splitList(code, open);
                // A call with fewer arguments than keyIndex + 1 yields nothing.
                if (helper.keyIndex < arguments.size())
                    calls.append({arguments.at(helper.keyIndex)});
            }
        }
        return calls;
    }

    QList<Call> callsIn(const File &file) const { return callsIn(file, file.code); }

    // Seeds the list with GetAppLang, then repeats passes over every definition until a pass adds
    // nothing; a definition becomes a helper at index i when parameter i's name appears in the key
    // argument of a look-up in its body. In the helper-of-a-helper source the first pass adds lang
    // at 0 from GetAppLang(QString::fromLatin1(key)) and, as the list already holds lang, make at
    // 1 from lang(key); the second pass adds nothing.
    void findHelpers()
    {
        // Built once; later calls reuse the list.
        if (!m_helpers.isEmpty())
            return;
        m_helpers.append({QStringLiteral("GetAppLang"), 0, QString()});
        for (bool grew = true; grew;) {
            grew = false;
            for (const File &file : std::as_const(m_files)) {
                for (const Definition &definition : file.definitions) {
                    // GetAppLang's own definition would otherwise register itself again under a
                    // stem.
                    if (definition.name == QLatin1String("GetAppLang"))
                        continue;
                    for (const Call &call : callsIn(file, definition.body)) {
                        const QSet<QString> names = identifiersIn(call.argument);
                        for (int index = 0; index < definition.parameters.size(); ++index) {
                            // Parameters whose name could not be read never match.
                            if (definition.parameters.at(index).isEmpty() || !names.contains(definition.parameters.at(index)))
                                continue;
                            // A helper is known by name and stem, so the same name in two files
                            // gives two helpers, and a definition passing several parameters on
                            // keeps only the first index found.
                            const bool known = std::any_of(m_helpers.cbegin(), m_helpers.cend(), [&](const Helper &helper) {
                                return helper.name == definition.name && helper.stem == file.stem;
                            });
                            if (!known) {
                                m_helpers.append({definition.name, index, file.stem});
                                grew = true;
                            }
                        }
                    }
                }
            }
        }
    }

    /** @brief The literals of functions named @p name (anywhere), for a name that ends like a key. */
    QStringList literalsOfKeyFunction(const QString &name) const
    {
        // Only names ending in Key or Keys, case-sensitive, are followed: kindKey is,
        // minuteEntries is not.
        static const QRegularExpression keyLike(QStringLiteral("(Key|Keys)$"));
        if (!keyLike.match(name).hasMatch())
            return {};
        QStringList literals;
        // Every definition of that name in every file counts, stems ignored; for endKeys() this
        // gives a and b from its body.
        for (const File &file : m_files) {
            for (const Definition &definition : file.definitions) {
                if (definition.name == name)
                    literals += literalsIn(definition.body);
            }
        }
        return literals;
    }

    /** @brief Whether the parameter list opening at @p open is followed by a body, not the end of a call. */
    static bool isDefinitionAt(const QString &code, qsizetype open)
    {
        // Allows the same qualifiers between ')' and '{' that findDefinitions steps over.
        static const QRegularExpression body(QStringLiteral("^\\s*(?:(?:const|override|noexcept|mutable|final)\\s*)*\\{"));
        return body.match(QStringView(code).mid(matching(code, open))).hasMatch();
    }

    /**
     * @brief The names in @p expression that may hold keys: variables (not
     * called, not qualifying, not a member after '.' or '->'), whatever is
     * inside brackets left out; with @p keyFunctions, also called functions
     * named like a key.
     */
    static QStringList namesIn(const QString &expression, bool keyFunctions)
    {
        // The look-behind rejects members (m.x, p->x) and the right part of A::x; the look-ahead
        // rejects the left part of A::x.
        static const QRegularExpression identifier(QStringLiteral("(?<![\\w.>:])[A-Za-z_]\\w*\\b(?!\\s*::)"));
        static const QRegularExpression keyLike(QStringLiteral("(Key|Keys)$"));
        // Type words and literal wrappers are skipped as names.
        static const QSet<QString> words{"const", "char", "auto", "int", "bool", "static", "unsigned", "true", "false",
                                         "nullptr", "this", "QString", "QStringLiteral", "QLatin1String", "QStringView"};
        QString code = blankLiterals(expression);
        // In ratioKeys[i] only ratioKeys is kept, since i is blanked.
        for (qsizetype i = 0; i < code.size(); ++i) { // a[b]: the index is no key
            if (code.at(i) == u'[') {
                const qsizetype end = matching(code, i);
                for (qsizetype j = i + 1; j + 1 < end; ++j)
                    code[j] = u' ';
                i = end - 1;
            }
        }
        QStringList names;
        for (auto it = identifier.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString name = match.captured();
            if (words.contains(name))
                continue;
            qsizetype after = match.capturedEnd();
            while (after < code.size() && code.at(after).isSpace())
                ++after;
            const bool called = after < code.size() && code.at(after) == u'(';
            // A name followed by '(' is a call, kept only when key functions are wanted and it
            // ends in Key or Keys; any other name is kept as a variable, so kindKey(code) gives
            // kindKey and code.
            if (called ? (keyFunctions && keyLike.match(name).hasMatch()) : true)
                names.append(name);
        }
        return names;
    }

    /** @brief The initialisers and ranges given to @p name in @p file: name = ..., name[] = {...}, name{...}, name : .... */
    static QStringList initialisersOf(const File &file, const QString &name)
    {
        // Matches the name with an optional [] or [N], then '=' but not '==', ':' but not '::', or
        // '{'.
        const QRegularExpression declared(
            QStringLiteral("\\b%1\\s*(?:\\[\\s*\\w*\\s*\\]\\s*)?(=(?!=)|:(?!:)|\\{)").arg(QRegularExpression::escape(name)));
        QStringList found;
        const QString &code = file.code;
        for (auto it = declared.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype start = match.capturedEnd();
            qsizetype end = start;
            // For name{...} the initialiser is the brace list itself.
            if (match.captured(1) == QLatin1String("{")) {
                end = matching(code, start - 1);
                found.append(code.mid(start - 1, end - start + 1));
                continue;
            }
            // Otherwise the text runs to the first top-level ';' or ',' or to a closer with no
            // opener, which ends a range-for header: key : endKeys()) gives endKeys().
            int open = 0;
            for (; end < code.size(); ++end) {
                const QChar c = code.at(end);
                if (c == u'"' || c == u'\'') {
                    end = endOfLiteral(code, end) - 1;
                } else if (c == u'(' || c == u'{' || c == u'[') {
                    ++open;
                } else if (c == u')' || c == u'}' || c == u']') {
                    if (--open < 0)
                        break;
                } else if ((c == u';' || c == u',') && open == 0) {
                    break;
                }
            }
            found.append(code.mid(start, end - start).trimmed());
        }
        return found;
    }

    /** @brief Where @p field stands among the members of a struct of @p file; -1 when none has it. */
    static int fieldIndex(const File &file, const QString &field)
    {
        // Struct and class bodies of the file are searched in order; the first with a member of
        // that name decides the index.
        static const QRegularExpression structure(QStringLiteral("\\b(?:struct|class)\\s+\\w+\\s*\\{"));
        for (auto it = structure.globalMatch(file.code); it.hasNext();) {
            const qsizetype open = it.next().capturedEnd() - 1;
            const QString body = file.code.mid(open + 1, matching(file.code, open) - open - 2);
            int index = 0;
            // Members are counted by ';', skipping empty pieces, functions (any '(') and using
            // lines, so in struct Tab { const char *titleKey; const char *image; } titleKey is 0
            // and image is 1.
            for (const QString &member : body.split(u';')) {
                const QString declaration = member.trimmed();
                if (declaration.isEmpty() || declaration.contains(u'(') || declaration.startsWith(QLatin1String("using")))
                    continue;
                if (parameterName(declaration) == field)
                    return index;
                ++index;
            }
        }
        return -1;
    }

    /** @brief The literals of @p expression and of what its names stand for. */
    QStringList keysOfArgument(const File &file, const QString &argument, int depth) const
    {
        QStringList keys = literalsIn(argument);
        // Following stops below depth 4, which also ends chains of names whose initialisers name
        // each other.
        if (depth > 3)
            return keys;

        // row.key, tab->titleKey: the column of that member in the rows the variable runs over.
        static const QRegularExpression member(QStringLiteral("^\\s*(\\w+)\\s*(?:\\.|->)\\s*(\\w+)\\s*$"));
        const QRegularExpressionMatch access = member.match(argument);
        if (access.hasMatch()) {
            // In the row-table source, tab.titleKey gives column 0, tab's range kTabs, and its
            // rows {"medias", "mediasHover"} and {"text", "textHover"} give medias and text.
            const int column = fieldIndex(file, access.captured(2));
            // A member found in no struct of the file gives just the argument's own literals.
            if (column < 0)
                return keys;
            for (const QString &range : initialisersOf(file, access.captured(1))) {
                for (const QString &rows : rowListsOf(file, range)) {
                    // splitList at 0 splits the outer brace list into rows; a piece that is no
                    // brace list is skipped.
                    for (const QString &row : splitList(rows, 0)) {
                        const QString trimmed = row.trimmed();
                        if (!trimmed.startsWith(u'{'))
                            continue;
                        const QStringList cells = splitList(trimmed, 0);
                        if (column < cells.size())
                            keys += literalsIn(cells.at(column));
                    }
                }
            }
            return keys;
        }

        // Beyond the call only a name standing alone or a key function is followed.
        static const QRegularExpression bareName(QStringLiteral("^\\s*[A-Za-z_]\\w*\\s*$"));
        // For key = kindKey(code) the initialiser kindKey(code) arrives at depth 1; only kindKey
        // is followed, to the literal video in its body, and code is not.
        if (depth > 0 && !bareName.match(argument).hasMatch()) {
            for (const QString &name : namesIn(argument, true)) {
                if (name.endsWith(QLatin1String("Key")) || name.endsWith(QLatin1String("Keys")))
                    keys += literalsOfKeyFunction(name);
            }
            return keys;
        }
        // At depth 0, and for a bare name deeper down, each name is tried as a key function and as
        // a variable whose initialisers are scanned one level deeper: ratioKeys leads to its brace
        // list and so to 16:9 and 1:1.
        for (const QString &name : namesIn(argument, true)) {
            keys += literalsOfKeyFunction(name);
            for (const QString &initialiser : initialisersOf(file, name))
                keys += keysOfArgument(file, initialiser, depth + 1);
        }
        return keys;
    }

    /** @brief The brace lists of rows that @p range names (itself, when it is one). */
    static QStringList rowListsOf(const File &file, const QString &range)
    {
        const QString trimmed = range.trimmed();
        if (trimmed.startsWith(u'{'))
            return {trimmed};
        static const QRegularExpression bareName(QStringLiteral("^[A-Za-z_]\\w*$"));
        if (!bareName.match(trimmed).hasMatch())
            return {};
        QStringList lists;
        for (const QString &initialiser : initialisersOf(file, trimmed)) {
            if (initialiser.trimmed().startsWith(u'{'))
                lists.append(initialiser.trimmed());
        }
        return lists;
    }

    static void addOnce(QStringList &list, const QString &value)
    {
        if (!list.contains(value))
            list.append(value);
    }

    // Every file added, in order; helpers are searched and calls resolved over all of them.
    QList<File> m_files;
    // Filled by findHelpers, GetAppLang first, then helpers in the order found.
    QList<Helper> m_helpers;
};

QString sourceFolder()
{
    // The source tree is taken as src beside the program's folder; cleanPath resolves the '..'.
    return QDir::cleanPath(ResourceFolder::programFolder() + QStringLiteral("/../src"));
}

KeyScanner scannerOfSources()
{
    KeyScanner scanner;
    // Reads every .cpp and .h under the source folder, subfolders included.
    QDirIterator it(sourceFolder(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is skipped; paths are kept relative to the source folder
        // for the warnings.
        if (file.open(QIODevice::ReadOnly))
            scanner.addFile(QDir(sourceFolder()).relativeFilePath(path), QString::fromUtf8(file.readAll()));
    }
    return scanner;
}

/** @brief The titles and sample texts of the shipped templates, looked up in lower case when shown. */
QStringList templateTitleKeys()
{
    // Each <string> following a title or text <key> in a .plist of the Templates folder becomes a
    // key; only that folder is read, not its subfolders.
    static const QRegularExpression title(QStringLiteral("<key>(?:title|text)</key>\\s*<string>([^<]*)</string>"));
    QStringList keys;
    const QDir folder(ResourceFolder::programFolder() + QStringLiteral("/Templates"));
    for (const QString &name : folder.entryList({QStringLiteral("*.plist")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = title.globalMatch(text); it.hasNext();)
            keys.append(it.next().captured(1).toLower());
    }
    return keys;
}

} // namespace

/** Every key the program looks up has an English text. */
class LanguageKeysInCodeTest : public QObject
{
    Q_OBJECT

private slots:
    void scannerFindsKeys_data()
    {
        // Each row is one source scanned as Fixture.cpp, with its expected keys in sorted order.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("direct") << R"(void f() { t = AppSettings::GetAppLang(QStringLiteral("file")); })" << QStringList{"file"};
        QTest::newRow("helper") << R"(QString lang(const char *key) { return AppSettings::GetAppLang(QString::fromLatin1(key)); }
                                      void f() { a(lang("save")); b(lang(on ? "yes" : "no")); })"
                                << QStringList{"no", "save", "yes"};
        QTest::newRow("helper of a helper, second parameter")
            << R"(QString lang(const char *key) { return AppSettings::GetAppLang(QString::fromLatin1(key)); }
                  void f() { auto make = [&](int tag, const char *key, std::function<void()> act) { return item(lang(key), tag); };
                             make(1, "help", {}); })"
            << QStringList{"help"};
        QTest::newRow("key table") << R"(QString lang(const char *key) { return AppSettings::GetAppLang(QString::fromLatin1(key)); }
                                         void f() { const char *const ratioKeys[] = {"16:9", "1:1"}; lang(ratioKeys[i]); })"
                                   << QStringList{"16:9", "1:1"};
        QTest::newRow("key function through a variable")
            << R"(QString kindKey(int c) { switch (c) { case 1: return QStringLiteral("video"); } return {}; }
                  void f() { const QString key = kindKey(code); setToolTip(AppSettings::GetAppLang(key)); })"
            << QStringList{"video"};
        QTest::newRow("range of keys")
            << R"(const QStringList &endKeys() { static const QStringList keys{QStringLiteral("a"), QStringLiteral("b")}; return keys; }
                  void f() { for (const QString &key : endKeys()) l.append(AppSettings::GetAppLang(key)); })"
            << QStringList{"a", "b"};
        QTest::newRow("comments are no use") << R"(// GetAppLang(QStringLiteral("old"))
                                                   /* lang("older") */ void f() {})"
                                             << QStringList{};
        QTest::newRow("column of a row table")
            << R"(struct Tab { const char *titleKey; const char *image; };
                  constexpr Tab kTabs[] = {{"medias", "mediasHover"}, {"text", "textHover"}};
                  QString lang(const char *key) { return AppSettings::GetAppLang(QString::fromLatin1(key)); }
                  void f() { for (const Tab &tab : kTabs) add(lang(tab.titleKey), image(tab.image)); })"
            << QStringList{"medias", "text"};
        // Neither m.lang nor p->lang is a look-up, and minuteEntries does not end like a key
        // function, so only minute is found.
        QTest::newRow("other calls and other texts are no look-ups")
            << R"(QString lang(const char *key) { return AppSettings::GetAppLang(QString::fromLatin1(key)); }
                  QStringList minuteEntries() { return {QStringLiteral("5"), QStringLiteral("15")}; }
                  QWidget *view() const { return bar(); }
                  void f() { QString text = m.lang("x"); p->lang("z"); qEnvironmentVariable("HOME"); s.contains("y");
                             box->setTextList(minuteEntries()); label->setText(lang("minute")); })"
            << QStringList{"minute"};
    }

    void scannerFindsKeys()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, keys);
        KeyScanner scanner;
        scanner.addFile(QStringLiteral("Fixture.cpp"), source);
        // keys() maps each key to its files; only the keys are compared, sorted.
        QStringList found = scanner.keys().keys();
        found.sort();
        QCOMPARE(found, keys);
    }

    void helpersCountWhereTheyAreSeen()
    {
        // A file-local helper of another file is another function of the same name.
        KeyScanner scanner;
        scanner.addFile(QStringLiteral("A.cpp"),
                        R"(QString lang(const char *key) { return AppSettings::GetAppLang(QString::fromLatin1(key)); })");
        // B.cpp neither has A's stem nor includes A.h, so its lang call is not a look-up.
        scanner.addFile(QStringLiteral("B.cpp"), R"(void g() { lang("unseen"); })");
        // Only the include's base name matters, whatever folder it names.
        scanner.addFile(QStringLiteral("C.cpp"), R"(#include "Somewhere/A.h"
                                                    void g() { lang("seen"); })");
        QCOMPARE(scanner.keys().keys(), QStringList{"seen"});
    }

    void everyKeyInTheCodeHasAnEnglishText()
    {
        KeyScanner scanner = scannerOfSources();
        QMap<QString, QStringList> used = scanner.keys();
        // Template keys join the scanned ones with Resources/Templates as where they are looked
        // up, so a missing one is reported with that origin.
        for (const QString &key : templateTitleKeys())
            used[key].append(QStringLiteral("Resources/Templates"));

        // The scan must see the program's own look-up paths, or it proves nothing.
        const QMap<QString, int> helpers = scanner.helpers();
        QVERIFY2(helpers.size() > 3, qPrintable(QStringList(helpers.keys()).join(u' ')));
        QVERIFY2(used.size() > 100, qPrintable(QString::number(used.size())));

        // value() throws std::bad_optional_access when the English table does not load.
        const LanguageTables::Table english = LanguageTables::load(QStringLiteral("en")).value();
        QStringList missing;
        for (auto it = used.constBegin(); it != used.constEnd(); ++it) {
            if (!english.contains(it.key())) {
                missing.append(it.key());
                // Each missing key is reported with every file that looks it up before the single
                // failing check below.
                qWarning("no English text for \"%s\", looked up in %s", qUtf8Printable(it.key()),
                         qUtf8Printable(it.value().join(QStringLiteral(", "))));
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 keys without an English text").arg(missing.size())));
    }
};

OVRIN_TEST_MAIN(LanguageKeysInCodeTest)
#include "tst_LanguageKeysInCode.moc"
