#pragma once

// What check finds in the menu and repair mends, as programs show them: each finding (MenuFinding,
// RepairMend) is a kind word (findingkinds.h) and the nodes of a graph (MenuGraph) it names.
#include "check/findingkinds.h"
#include "check/menucheck.h"
#include "check/menurepair.h"

#include <memory>
#include <string>
#include <vector>

class MenuStore;

// The check of one store's menu, kept with the graph its findings name nodes of.
class MenuFindings {
public:
    MenuFindings();
    ~MenuFindings();

    // Checks the menu tree and the catalogues of store as they are now, from one read of the tree; each
    // catalogue that could not be read is a finding of its own. The store must outlive this. False
    // with why when the tree cannot be read to its end.
    bool check(const MenuStore& store, std::string& why);

    // Every finding, in the order of their kinds (findingkind::kOrder).
    const std::vector<CheckFinding>& findings() const { return findings_; }
    // The graph the findings name nodes of; only after a check that returned true.
    const MenuGraph& graph() const { return check_->graph(); }
    // Whether a finding is a fault to mend (findingkind::isFault).
    bool hasFault() const;
    // The fields of a finding's line after its kind (appendFieldsOf), names shown through text,
    // appended to line.
    void appendFields(std::string& line, const MenuFinding& finding, const FieldText& text) const;

private:
    std::unique_ptr<MenuCheck> check_;
    std::vector<CheckFinding> findings_;
};

// The fields of a mend's line after its action and kind (mendDetails), names shown through text,
// appended to line.
void appendMendFields(std::string& line, const MenuRepair& repair, const RepairMend& mend,
                      const FieldText& text);
