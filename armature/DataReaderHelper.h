#pragma once
// Loads armature files into the registry. A path loads once until it is removed again; the
// ".c2b" files are ours, the engine platform's XML, JSON and ".csb" armature files are not
// read here (one resource error names their kind).
#include <string>

namespace armature {

class DataReaderHelper {
public:
    // Decodes the file on this thread and registers what it holds under path.
    static void addDataFromFile(const std::string& path);
    // Lets the path load again.
    static void removeConfigFile(const std::string& path);
    static bool isConfigFileLoaded(const std::string& path);
    // Forgets every loaded path (shutdown).
    static void clearConfigFiles();
};

}  // namespace armature
