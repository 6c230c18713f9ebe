#pragma once

// The credit lines under a tool's name at the top of its usage text, the same for every tool: the
// year and the project the tools were made for, then who wrote them. Two lines, with no line end
// after the second (printLines adds it).
inline constexpr const char* kToolCredits = "2026, made for the Velmora firmware project for EZX phones\n"
                                            "Written by the Velmora developers, https://velmora.example";
