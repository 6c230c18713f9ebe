#pragma once

#include <string>
#include <string_view>

// One record of a registry file: an application or a menu folder.
struct RegistryEntry {
    static constexpr int kFolderType = 1; // the type digit a folder's record bears; 2..9 are applications

    std::string uuid; // 36-byte identifier from the section header
    std::string name; // the name line's value (byte 7 on in the own form), unchanged (UTF-8 on the phone)
    int type = 0;     // the digit at the type line's value

    // True when this record is a menu folder rather than an application.
    bool isFolder() const { return type == kFolderType; }
};

// A catalogue's record seen where the catalogue holds it, for readers that only look: its name stays
// valid until the catalogue is loaded again.
struct RegistryView {
    std::string_view name;
    int type = 0;

    bool isFolder() const { return type == RegistryEntry::kFolderType; }
};
