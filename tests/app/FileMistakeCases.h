#pragma once
// A table of hand-written files with mistakes, run through the real program: each file is put
// into Resources/, the game (which loads every name of FILES and writes "<file> <answers>"
// events) runs to its end, and each file's mistake lines are checked.
#include <string>
#include <vector>

#include "tests/app/GameRoot.h"

namespace apptest {

struct FileMistakeCase {
    std::string file;
    std::string text;
    std::vector<std::string> lines;  // after "<full path>, "
    std::string answers;             // the event after the file's name
};

// Each file's lines are expected once for every load the game makes of it (reportedLoads), each
// followed by the stack of the script's call that loaded it: one of the game's loadingCalls.
void expectFileMistakes(GameRoot& root, const std::vector<FileMistakeCase>& cases, const std::string& game,
                        int reportedLoads, const std::vector<std::string>& loadingCalls);

}  // namespace apptest
