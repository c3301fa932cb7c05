/*
 * The constructor raises the director's recording flag and the destructor lowers it before
 * appending the line, so a record nested inside another finds the flag raised and adds nothing.
 */
#include "engine/image/LoadRecord.h"

#include "engine/base/Director.h"

namespace engine {

LoadRecord::LoadRecord(std::string line) : _line(std::move(line)) {
    if (!Director::hasInstance()) return;
    Director* director = Director::getInstance();
    _recording = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (_recording) director->setRecordingIOTask(true);
}

LoadRecord::~LoadRecord() {
    if (!_recording) return;
    Director* director = Director::getInstance();
    director->setRecordingIOTask(false);
    director->appendIOTaskMsg(_line);
}

}  // namespace engine
