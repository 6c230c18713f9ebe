#pragma once

#include <string>

// Asks the person at the terminal, whatever standard input and output are: on /dev/tty, as visudo's
// "What now?" does.
namespace terminalquestion {

// Writes question to the terminal and reads one line of answer into answer, without its line feed.
// False when the process has no terminal or the terminal gave no line.
bool ask(const std::string& question, std::string& answer);

} // namespace terminalquestion
