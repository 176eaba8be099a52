#pragma once
// The words typed after a command's name: they answer the command's prompts
// (and its file dialogs) in order, before a dialog script or the terminal
// is asked.
#include <string>
#include <vector>

namespace standin {

// Words for the command about to run; replaces any left over.
void SetCommandWords(std::vector<std::u16string> words);
// Takes the next word; false when none is left.
bool TakeCommandWord(std::u16string* word);
// The words no prompt took, which are then dropped.
std::vector<std::u16string> TakeUnusedCommandWords();
// How many words prompts have taken since SetCommandWords.
std::size_t CommandWordsTaken();

}  // namespace standin
