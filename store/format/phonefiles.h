#pragma once

// The names the phone gives its five menu files. The versions, the change record, the backup's members
// and the messages all name a file so.
namespace phonefile {

inline constexpr const char kMenuTree[] = "UserMenuTree";
inline constexpr const char kUserRegistry[] = "UserRegistry";
inline constexpr const char kInstalledDB[] = "InstalledDB";
inline constexpr const char kSysRegistry[] = "SysRegistry";
inline constexpr const char kCardRegistry[] = "CardRegistry";

} // namespace phonefile
