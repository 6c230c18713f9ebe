#pragma once

#include <string>

// The phone's fixed paths, as the ROKR E2 and E6 keep them. Which of the places below one phone
// uses is decided by PhoneLayout.
inline constexpr const char* kMenuTreePath = "/ezx_user/download/appwrite/am/UserMenuTree";
inline constexpr const char* kSysRegistryPath = "/usr/SYSqtapp/am/SysRegistry";
inline constexpr const char* kUserRegistryPath = "/ezx_user/download/appwrite/am/UserRegistry";
inline constexpr const char* kCardRegistryPath = "/mmc/mmca1/.system/java/CardRegistry";
// The memory card's folder: a phone without a card has none, and so no CardRegistry either.
inline constexpr const char* kCardFolder = "/mmc/mmca1";
inline constexpr const char* kInstalledDBPath = "/ezx_user/download/appwrite/am/InstalledDB";
inline constexpr const char* kTempDir = "/tmp";

// The folders that hold the menu tree, UserRegistry and InstalledDB: on the user flash (ROKR E2,
// ROKR E6), or on the local flash on models without /ezx_user (E680, E680i, MotoMAGX phones).
inline constexpr const char* kUserFlashAmDir = "/ezx_user/download/appwrite/am";
inline constexpr const char* kLocalFlashAmDir = "/ezxlocal/download/appwrite/am";
// Where a phone keeps SysRegistry among its preloaded applications (MotoMAGX phones, and the E6 beside
// its /usr/SYSqtapp copy).
inline constexpr const char* kPreloadedSysRegistryPath = "/usr/data_resource/preloadapps/SysRegistry";

// The root this process sees the phone's file system under: $VELMORA_ROOT without trailing "/" when
// that is set and not empty, else "" (the phone itself).
std::string phoneRoot();

// A fixed path as this process sees it: prefixed by phoneRoot(), so the programs can work on a copy of
// a phone's file system.
std::string phonePath(const std::string& fixedPath);
