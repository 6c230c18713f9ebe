/*
 * Swaps a constant in for the naming clock; an empty function undoes it.
 */
#include "scopedtempclock.h"

#include "durable/tempnames.h"

ScopedTempClock::ScopedTempClock(std::time_t seconds) {
    tempnames::setNameClock([seconds] { return seconds; });
}

ScopedTempClock::~ScopedTempClock() {
    tempnames::setNameClock({});
}
