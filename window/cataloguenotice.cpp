/*
 * Tells the user which catalogues failed to load, with one paragraph for each problem the store
 * reports and a blank line between them.
 */
#include "cataloguenotice.h"

#include "menustore.h"
#include "zmessagedlg.h"

#include <QFile>
#include <QStringList>

QString unreadableCataloguesText(const std::vector<CatalogueProblem>& problems) {
    QStringList paragraphs;
    for (const CatalogueProblem& problem : problems) {
        // All five values go into a single arg() call, which replaces the markers in one pass.
        // With chained calls, a "%2" inside a file name would be taken for a marker.
        paragraphs << QStringLiteral("%1 could not be read at %2 (%3), so the entries only it names are "
                                     "shown as \"%4\". Copy it from the phone's %5.")
                          .arg(QString::fromStdString(problem.file), QFile::decodeName(problem.path.c_str()),
                               QString::fromStdString(problem.reason), QString::fromStdString(noDataName),
                               QFile::decodeName(problem.onPhone.c_str()));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

ZMessageDlg* unreadableCataloguesNotice(QWidget* window, const MenuStore& store) {
    // The problems are asked for once, so the test and the text agree.
    const std::vector<CatalogueProblem> problems = store.catalogueProblems();
    if (problems.empty()) {
        return nullptr;
    }
    return new ZMessageDlg(QStringLiteral("Catalogue not read"), unreadableCataloguesText(problems),
                           ZMessageDlg::kMessageType, 0, window, "nocatalogue", true, {});
}
