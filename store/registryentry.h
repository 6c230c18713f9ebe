#pragma once

#include <string>

// One record of a registry file: an application or a menu folder.
struct RegistryEntry {
    std::string uuid; // 36-byte identifier from the section header
    std::string name; // bytes of the name line from index 7 on, unchanged (UTF-8 on the phone)
    int type = 0;     // digit of the type line; 1 is a folder, 2..9 are applications
};
