#pragma once
// A named resource of the keyed resource cache: its full name, its load state (0 created,
// 1 loading, 2 loaded, 3 failed) and whether the load attempt has finished.
#include "engine/base/Ref.h"

#include <string>

namespace Eff3D {

class CZQRes : public engine::SimpleRef {
public:
    enum LoadState { kCreated = 0, kLoading = 1, kLoaded = 2, kFailed = 3 };

    explicit CZQRes(std::string name = {});
    ~CZQRes() override;

    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    // Where the cache found the file, set before it is read (empty for a resource made by hand):
    // a reader's mistake lines name it.
    const std::string& GetFilePath() const { return m_FilePath; }
    void SetFilePath(std::string path) { m_FilePath = std::move(path); }
    int GetLoadState() const { return m_ResState; }
    void SetLoadState(int state) { m_ResState = state; }
    bool IsLoadDone() const { return m_LoadDone; }
    void SetLoadDone(bool done) { m_LoadDone = done; }
    virtual int GetMemSize() const { return 0; }
    // Whether the resource is completely usable; kinds whose parts load later override it.
    virtual bool checkResStateOK() { return true; }

private:
    std::string m_Name;
    std::string m_FilePath;
    int m_ResState = kCreated;
    bool m_LoadDone = false;
};

}  // namespace Eff3D
