#pragma once

// A record of the menu as programs see it: an application or a folder, with its identifier, its name
// and its type (RegistryEntry::isFolder says which), as the listings and the window hand them out.
#include "format/registryentry.h"
