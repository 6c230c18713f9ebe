#pragma once

#include "menuversions.h"

#include <cstddef>
#include <iosfwd>
#include <vector>

// Finishes or takes back what writers of this phone were in the middle of when they were killed: each
// pending folder of the phone's (PendingVersion) that no living writer holds, by the record in its
// description, the files being where files says they are now:
//   every file it writes is as the change leaves it    the change landed: the folder is published as
//                                                     a version (dropped when keep is 0, or when it
//                                                     holds only what the change replaced);
//   some are, and each of the others can still be     the rest is put in place from the fresh files
//   put in place (its fresh file is there as          (a removal made), then as above;
//   recorded)
//   otherwise                                         what landed is put back from the folder's files
//                                                     (an append cut back to its size and time
//                                                     before, half of one too), and the folder is
//                                                     dropped; the fresh files are leftovers.
// So the pair of files is both old or both new after any kill, and no version is published for a
// change that did not happen. Another phone's folders are left alone; a folder without a whole record
// is dropped, as its writer died before it touched any file. A record that does not hold up
// (whyNotOurs), and an entry of a pending folder's name that is no folder, is never obeyed: left where
// it is, with a line in log, and the change goes on. Only the very files recorded are finished with (a
// fresh file by its device and inode, an append by the bytes it added, or by the folder's copy of the
// file before it in records that have no bytes), so no record reaches a file outside the phone's, or
// cuts one below what it held. Logs a line for each change finished or taken back. Call it holding the
// writers' lock, before anything reads the files.
void recoverChanges(const MenuVersions& versions, const std::vector<MenuVersions::File>& files,
                    std::size_t keep, std::ostream& log);
