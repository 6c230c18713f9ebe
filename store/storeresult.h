#pragma once

#include <string>

// Why a writing operation of the store did not make its change.
enum class StoreRefusal {
    None,       // it did
    Busy,       // another program held the writers' lock for the whole wait
    Stale,      // a position no longer held the identifier the caller saw there
    Unreadable, // a catalogue the change needs could not be read
    Unknown,    // an identifier to add that no catalogue knows
    Other,      // any other refusal or failure
};

// What a writing operation of the store came to: done, or refused, with the kind of reason and the
// line that says it (the line the log got). The store's lastError and lastRefusal hold the same.
struct StoreResult {
    bool done = false;
    StoreRefusal refusal = StoreRefusal::None;
    std::string message;

    explicit operator bool() const { return done; }
};
