#pragma once

// The phone's screen in pixels. The main window fills it; dialogs are as wide as it and no taller.
inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;
