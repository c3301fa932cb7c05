// Platform events that arrive before the scripts are ready keep their data until a script
// sets the hook that receives them.
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorLockScope.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

namespace engine {

namespace {
constexpr const char* kNotifiedFlag = "LaunchByNotifiCBFlag";
constexpr const char* kNotifiedType = "LaunchByNotifiType";
constexpr const char* kNotifiedInfo = "LaunchByNotifiUserInfo";
constexpr const char* kTouchShortcut = "3dTouchEventName";
}  // namespace

// The hook is looked up when the queued function runs, not when the event arrives, so a hook set
// in between still receives it.
void Director::onNotification(bool flag, int type, bool secondFlag, const std::string& text) {
    scheduler_->performFunctionInGameThread([this, flag, type, secondFlag, text] {
        std::shared_ptr<DirectorHook> hook = hooks_[static_cast<int>(DirectorHookKind::Notification)];
        if (!hook) {
            Configuration* configuration = Configuration::getInstance();
            // False marks the stored notification as not delivered; setNotificationHook replays
            // only when it reads false here.
            configuration->setValue(kNotifiedFlag, false);
            configuration->setValue(kNotifiedType, type);
            configuration->setValue(kNotifiedInfo, text);
            return;
        }
        DirectorLockScope lock(*this);
        hook->call({flag, static_cast<std::int64_t>(type), secondFlag, text});
    });
}

// Installs the hook first and then replays a stored notification through onNotification, so the
// call arrives later, from the game-thread queue. All three values must be present. The replay
// passes true and false as the two flags, because the original flags are not stored.
void Director::setNotificationHook(std::shared_ptr<DirectorHook> hook) {
    hooks_[static_cast<int>(DirectorHookKind::Notification)] = std::move(hook);
    Configuration* configuration = Configuration::getInstance();
    if (!configuration->hasValue(kNotifiedFlag) || !configuration->hasValue(kNotifiedType) ||
        !configuration->hasValue(kNotifiedInfo))
        return;
    const ConfigValue storedFlag = configuration->getValue(kNotifiedFlag, ConfigValue(true));
    if (storedFlag.asBool()) return;
    onNotification(true, configuration->getValue(kNotifiedType, ConfigValue(0)).asInt(), false,
                   configuration->getValue(kNotifiedInfo, ConfigValue("")).asString());
}

// The name is stored before the hook is tried, so it survives a missing hook or a failed call. Any
// answer, even 0 for None, counts as delivered and clears both copies.
void Director::on3dTouchShortcut(const std::string& name) {
    touchShortcutName_ = name;
    Configuration::getInstance()->setValue(kTouchShortcut, name);
    std::shared_ptr<DirectorHook> hook = hooks_[static_cast<int>(DirectorHookKind::TouchShortcut)];
    if (!hook) return;
    DirectorLockScope lock(*this);
    if (hook->call({name})) {
        touchShortcutName_.clear();
        Configuration::getInstance()->setValue(kTouchShortcut, "");
    }
}

void Director::set3dTouchShortcutHook(std::shared_ptr<DirectorHook> hook) {
    hooks_[static_cast<int>(DirectorHookKind::TouchShortcut)] = std::move(hook);
    // Removing the hook also forgets the waiting name. A new hook gets the name kept in the field,
    // not the one in the configuration.
    if (!hooks_[static_cast<int>(DirectorHookKind::TouchShortcut)]) {
        touchShortcutName_.clear();
        Configuration::getInstance()->setValue(kTouchShortcut, "");
    } else if (!touchShortcutName_.empty()) {
        on3dTouchShortcut(touchShortcutName_);
    }
}

bool Director::handleOpenUrl(const std::string& url, const std::string& text) {
    const std::size_t scheme = url.find("://");
    openUrl_ = scheme == std::string::npos ? url : url.substr(scheme + 3);
    openUrlText_ = text;
    std::shared_ptr<DirectorHook> hook = hooks_[static_cast<int>(DirectorHookKind::OpenUrl)];
    if (!hook) return true;
    DirectorLockScope lock(*this);
    const std::optional<std::int64_t> answer = hook->call({openUrl_, openUrlText_});
    // True here means "not refused": the url and text stay stored for setOpenUrlHook to try again.
    // Once the hook has answered they are cleared and its answer decides.
    if (!answer) return true;
    openUrl_.clear();
    openUrlText_.clear();
    return *answer != 0;
}

void Director::setOpenUrlHook(std::shared_ptr<DirectorHook> hook) {
    hooks_[static_cast<int>(DirectorHookKind::OpenUrl)] = std::move(hook);
    if (openUrl_.empty() && openUrlText_.empty()) return;
    // A hook that answers 0 refuses the waiting url and ends the process. None also counts as 0,
    // so a script that accepts must return a nonzero integer.
    if (!handleOpenUrl(openUrl_, openUrlText_)) {
        log("openUrl not allow to open this app,close!");
        terminateProcess(0);
    }
}

}  // namespace engine
