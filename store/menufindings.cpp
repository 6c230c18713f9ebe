/*
 * Runs a MenuCheck over a store and keeps it beside its results, because findings name nodes by
 * index and need that check's graph to become text. check() has to come before appendFields(),
 * which reads the graph through check_.
 */
#include "menufindings.h"

#include "menustore.h"
#include "menutreefile.h"

#include <algorithm>

MenuFindings::MenuFindings() = default;

MenuFindings::~MenuFindings() = default;

bool MenuFindings::check(const MenuStore& store, std::string& why) {
    // The tree goes into the check folder by folder, so only the identifiers are kept, once each.
    check_ = std::make_unique<MenuCheck>(store.catalogues());
    for (const CatalogueProblem& problem : store.catalogueProblems())
        check_->addUnreadable(problem);
    MenuCheck& check = *check_;
    // Findings are taken only once the whole tree is in, since a tree cut short would make listed
    // applications look unlisted.
    if (!readMenuTree(
            store, [&check](std::istream& in) { check.readTree(in); }, why))
        return false;
    findings_ = check_->findings();
    return true;
}

bool MenuFindings::hasFault() const {
    return std::any_of(findings_.begin(), findings_.end(),
                       [](const CheckFinding& finding) { return findingkind::isFault(finding.kind); });
}

void MenuFindings::appendFields(std::string& line, const MenuFinding& finding, const FieldText& text) const {
    appendFieldsOf(line, check_->graph(), finding, text);
}

void appendMendFields(std::string& line, const MenuRepair& repair, const RepairMend& mend,
                      const FieldText& text) {
    appendMendDetails(line, repair.graph(), mend, text);
}
