#pragma once

// What the store tells a program while it works: its progress log (storeLog, setStoreLog: where it
// goes, nowhere when told so) and how far its reads of the phone's files have come
// (readprogress::watch: one watcher for the process, none unless a program sets one).
#include "durable/readprogress.h"
#include "durable/storelog.h"
