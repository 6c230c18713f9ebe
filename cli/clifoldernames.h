#pragma once

struct CliContext;

// Folders given by name: velmora-cli takes a folder's name as ls prints it, its uuid or "root".
namespace clifoldernames {

// Makes each folder of the context's command line (FOLDER, mv's DEST, repair's --into) the uuid of
// the folder it names: "root" the root's, a uuid itself, else the name of exactly one folder of the
// menu (as ls prints names, or as their bytes). 1 with a message when one names no folder or several,
// else 0.
int resolve(CliContext& context);

} // namespace clifoldernames
