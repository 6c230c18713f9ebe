#pragma once

#include <string>

// The phone's fixed paths.
inline constexpr const char* kMenuTreePath = "/ezx_user/download/appwrite/am/UserMenuTree";
inline constexpr const char* kSysRegistryPath = "/usr/SYSqtapp/am/SysRegistry";
inline constexpr const char* kUserRegistryPath = "/ezx_user/download/appwrite/am/UserRegistry";
inline constexpr const char* kCardRegistryPath = "/mmc/mmca1/.system/java/CardRegistry";
inline constexpr const char* kInstalledDBPath = "/ezx_user/download/appwrite/am/InstalledDB";
inline constexpr const char* kTempDir = "/tmp";

// A fixed path as this process sees it: prefixed by $VELMORA_ROOT when that is set and not empty,
// so the programs can work on a copy of a phone's file system.
std::string phonePath(const std::string& fixedPath);
