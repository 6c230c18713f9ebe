#pragma once

#include "changerecord.h"
#include "menuversions.h"
#include "pendingversion.h"

#include <string>
#include <vector>

// Whether a pending folder's record is one that a writer of ours could have left for this phone, told
// from the record and the folder's names alone, so that a reader can say the same as recovery does.
// A record that does not hold up is never obeyed: it is left where it is, and said.

// Why the whole record of this phone's in pending does not hold up: an entry of the folder that is no
// regular file; a target that is none of files, or named twice, or without the state the change leaves
// it in; a fresh file that is not of the store's own temporary form beside its target; states that
// disagree with each other (a fresh file's device and inode, an append's sizes and bytes). Empty when
// it holds up.
std::string whyNotOurs(const PendingVersion& pending, const ChangeRecord& record,
                       const std::vector<MenuVersions::File>& files);

// The line that says the entry at path is left alone, and why.
std::string leftAloneLine(const std::string& path, const std::string& why);

// The lines of leftAloneLine for versions' folder, as the next writer will find it: each entry of a
// pending folder's name that is no folder, and each pending folder with a whole record of this phone's
// that does not hold up. Holds no lock and changes nothing.
std::vector<std::string> distrustedChanges(const MenuVersions& versions,
                                           const std::vector<MenuVersions::File>& files);
