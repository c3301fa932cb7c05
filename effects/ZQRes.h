#pragma once
// A named resource of the keyed resource cache: its name and its load state
// (0 created, 1 loading, 2 loaded, 3 failed).
#include "engine/base/Ref.h"

#include <string>

namespace Eff3D {

class CZQRes : public engine::SimpleRef {
public:
    enum LoadState { kCreated = 0, kLoading = 1, kLoaded = 2, kFailed = 3 };

    explicit CZQRes(std::string name = {});
    ~CZQRes() override;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int GetLoadState() const { return loadState_; }
    void SetLoadState(int state) { loadState_ = state; }
    virtual int GetMemSize() const { return 0; }

private:
    std::string name_;
    int loadState_ = kCreated;
};

}  // namespace Eff3D
