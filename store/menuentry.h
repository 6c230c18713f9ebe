#pragma once

// A record of the menu as programs see it: an application or a folder, with its identifier, its name
// and its type (RegistryEntry::isFolder says which), as the listings and the window hand them out; and
// a catalogue's records as it holds them (RegistryRecords, each seen as a RegistryRecordView).
#include "format/registryentry.h"
#include "format/registryrecords.h"
