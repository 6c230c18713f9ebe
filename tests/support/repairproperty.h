#pragma once

#include <functional>
#include <string>

class MenuStore;
class PhoneRoot;

// The property a repair keeps on any tree, for the tests and the fuzz target alike: a dry run before it
// says what it does (the same mends, refusal and log); a second repair after the first changes nothing
// (no mend but what it keeps, the tree byte for byte); after the first, check finds exactly what that
// repair said it keeps; and each section it added is its folder's alone.
namespace repairproperty {

// A source of choices: a number below bound (bound is at least 1).
using Pick = std::function<unsigned(unsigned bound)>;

// Lays the catalogues the trees are made of on phone: applications in each catalogue, folders, a
// shortcut, an embedded link, an application the phone starts itself ("[AutoRun]"), and a record whose
// identifier is no canonical one. Without the card, CardRegistry is left out, so unknown items stay.
void layCatalogues(const PhoneRoot& phone, bool card);

// A broken menu tree: the root's section or none, headers with no item line of their own and shared
// item lines, loops, items twice, unknown identifiers, braced and short pieces, pieces with blanks,
// lines without "=", folders without a section or out of reach, stray lines, perhaps CRLF ends.
std::string randomTree(const Pick& pick);

// Repairs the tree of store (on phone, whose catalogues layCatalogues laid) twice into the root and
// checks the property; what is wrong, empty when nothing is.
std::string check(MenuStore& store, const PhoneRoot& phone);

} // namespace repairproperty
