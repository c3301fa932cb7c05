#pragma once
// File-read timing store behind the scripts' RecordIOInformation / GetIOInformation.
#include <string>
#include <vector>

namespace engine {

struct IOInformationEntry {
    std::string name;         // the resource name as the caller asked for it
    std::string threadLabel;  // "main:<id>" on the game thread, "asyn:<id>" elsewhere
    int milliseconds = 0;
};

void SetIORecordEnabled(bool enabled);
bool IsIORecordEnabled();
void AddIOInformation(const std::string& name, int milliseconds);
// Swaps the whole list out: each call returns the entries since the previous one.
std::vector<IOInformationEntry> TakeIOInformation();

}  // namespace engine
