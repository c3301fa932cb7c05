#pragma once
// What the text subsystem gives C_sys's text functions (the create-state callback of FreeType
// labels, the Chinese face switch, measuring). Until it is installed they accept their
// arguments and answer (0, 0) for sizes.
#include <string>
#include <utility>

#include "script/PythonApi.h"

namespace engine::Python::sys {

class SysTextHooks {
public:
    virtual ~SysTextHooks() = default;
    virtual void setLabelStateCallBack(PyObject* callable) = 0;
    virtual void clearLabelStateCallBack() = 0;
    virtual void setChineseUseFontSTXIHEI(bool on) = 0;
    // The font name as the script gave it (the hook maps it).
    virtual std::pair<float, float> getTextSize(const std::string& text, const std::string& fontName, int size) = 0;
};

// Not owned; null removes them.
void setSysTextHooks(SysTextHooks* hooks);
SysTextHooks* sysTextHooks();

}  // namespace engine::Python::sys
