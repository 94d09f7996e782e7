/*
 * Installs at most one Qt catalogue at a time into the application. The translator and its
 * catalogue name live in one function-local Installed value that use() updates and current()
 * reads. use() maps a language code to a catalogue name through catalogueName, removes any
 * installed translator and only then loads and installs the new one.
 */
#include "Utils/QtTextTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

struct Installed
{
    std::unique_ptr<QTranslator> translator;
    QString name;
};

Installed &installed()
{
    // Function-local static, created on first call and kept until program exit.
    static Installed state;
    return state;
}

} // namespace

QString QtTextTranslation::catalogueName(const QString &code)
{
    // Qt names its catalogues by locale; where our code is a language Qt
    // splits further, the nearest catalogue serves (Norwegian: Nynorsk is the
    // only one Qt ships; Portuguese: Brazilian).
    static const struct
    {
        const char *code;
        const char *catalogue;
    } catalogues[] = {
        {"cs", "qtbase_cs"}, {"da", "qtbase_da"}, {"de", "qtbase_de"},       {"es", "qtbase_es"},
        {"fi", "qtbase_fi"}, {"fr", "qtbase_fr"}, {"hu", "qtbase_hu"},       {"it", "qtbase_it"},
        {"ja", "qtbase_ja"}, {"nl", "qtbase_nl"}, {"no", "qtbase_nn"},       {"pl", "qtbase_pl"},
        {"pt", "qtbase_pt_BR"}, {"tr", "qtbase_tr"}, {"tw", "qtbase_zh_TW"}, {"zh", "qtbase_zh_CN"},
        {"el", "qtbase_el"}, {"sv", "qtbase_sv"},
    };
    for (const auto &entry : catalogues) {
        if (code == QLatin1String(entry.code))
            return QString::fromLatin1(entry.catalogue);
    }
    return QString();
}

bool QtTextTranslation::use(const QString &code)
{
    Installed &state = installed();
    // The old catalogue is removed before the new one loads, so an unknown code or a failed load
    // leaves Qt's English texts rather than the previous language.
    if (state.translator) {
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
        state.name.clear();
    }
    const QString name = catalogueName(code);
    // Without an application object there is nothing to install into, so nothing is loaded.
    if (name.isNull() || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // The translator must stay alive while installed, so the state keeps its ownership until the
    // next use() removes it.
    state.translator = std::move(translator);
    state.name = name;
    return true;
}

QString QtTextTranslation::current()
{
    return installed().name;
}
