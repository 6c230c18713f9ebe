/*
 * Builds the warning by plain concatenation, so an empty field leaves a gap.
 */
#include "catalogueproblem.h"

#include "menucatalogues.h"

std::string CatalogueProblem::warning() const {
    return "cannot read " + file + " at " + path + " (" + reason + "): the entries only it names show as \"" +
           noDataName + "\"; copy it from the phone's " + onPhone;
}
