#pragma once

#include <string>
#include <vector>

class MenuChange;

// Prepares in change the append of new folders' records to UserRegistry, for mkdir and import alike:
// folder k is names[k] with the identifier ids[k]; each is logged as "Creating folder NAME", then all
// records are appended together, in place, as the phone appends (the change takes them back when the
// tree does not land). False, as MenuChange::append, when the append cannot be prepared.
bool appendFolderRecords(MenuChange& change, const std::vector<std::string>& ids,
                         const std::vector<std::string>& names);
