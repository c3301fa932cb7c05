#pragma once
// The director ended as the program's restart ends it (its full purge, which ends the HTTP
// client, then its destruction) and the next one made; the speech engines live on.
#include "engine/base/Director.h"
#include "network/HttpServices.h"

namespace audiotest {

inline void restartDirector() {
    engine::network::installHttpServices();
    engine::Director::getInstance()->purgeDirector(true);
    engine::Director::destroyInstance();
    engine::Director::getInstance();
}

}  // namespace audiotest
