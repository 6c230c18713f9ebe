#pragma once

#include <ctime>

// Fixes the seconds that name the store's temporary files for as long as it lives, then gives the
// naming back to the wall clock. A test that squats the names a writer will try knows them this way,
// however long it takes and wherever the machine's clock goes meanwhile.
class ScopedTempClock {
public:
    explicit ScopedTempClock(std::time_t seconds);
    ~ScopedTempClock();
    ScopedTempClock(const ScopedTempClock&) = delete;
    ScopedTempClock& operator=(const ScopedTempClock&) = delete;
};
