#pragma once
// The parsed text of a ".c3t" file: rapidjson parses the kept text in place.
#include <rapidjson/document.h>

#include <string>

namespace engine {

class JsonModel {
public:
    std::string text;
    rapidjson::Document document;
};

}  // namespace engine
