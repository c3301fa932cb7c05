/*
 * Ties the scripts' setting names to members of the sound engine's records. Each table row gives a
 * key, a parse format, the member and the value that means "not given"; setUnset writes those
 * values into a record and applySet later skips the fields that still hold them. The tables are
 * built on first call and shared by reference from then on. pendingSettings holds the records
 * between the scripts and the next start-up.
 */
#include "audio/wwise/WwiseSettings.h"

namespace wwise {

using namespace AK;

const std::vector<SettingField<AkMemSettings>>& memoryFields() {
    static const std::vector<SettingField<AkMemSettings>> fields = {
        {"maxNumPools", 'I', &AkMemSettings::uMaxNumPools, 0},
        {"debugFlags", 'I', &AkMemSettings::uDebugFlags, 0},
    };
    return fields;
}

// A value equal to the unset one cannot be told from no value. For schedulerTypeFlags a script's 0
// is copied and a 1 leaves the default; for useStreamCache only true gets through.
const std::vector<SettingField<AkDeviceSettings>>& deviceFields() {
    static const std::vector<SettingField<AkDeviceSettings>> fields = {
        {"IOMemorySize", 'I', &AkDeviceSettings::uIOMemorySize, 0},
        {"IOMemoryAlignment", 'I', &AkDeviceSettings::uIOMemoryAlignment, 0},
        {"poolAttributes", 'i', &AkDeviceSettings::ePoolAttributes, 1},
        {"granularity", 'I', &AkDeviceSettings::uGranularity, 0},
        {"schedulerTypeFlags", 'I', &AkDeviceSettings::uSchedulerTypeFlags, 1},
        {"targetAutoStmBufferLength", 'f', &AkDeviceSettings::fTargetAutoStmBufferLength, 0.0},
        {"maxConcurrentIO", 'I', &AkDeviceSettings::uMaxConcurrentIO, 0},
        {"useStreamCache", 'B', &AkDeviceSettings::bUseStreamCache, 0},
    };
    return fields;
}

// The two thread switches are unset at true, so scripts can turn them off but a true changes
// nothing; enableGameSyncPreparation works the other way round.
const std::vector<SettingField<AkInitSettings>>& initFields() {
    static const std::vector<SettingField<AkInitSettings>> fields = {
        {"maxNumPaths", 'I', &AkInitSettings::uMaxNumPaths, 0},
        {"defaultPoolSize", 'I', &AkInitSettings::uDefaultPoolSize, 0},
        {"defaultPoolRatioThreshold", 'f', &AkInitSettings::fDefaultPoolRatioThreshold, 1.0},
        {"commandQueueSize", 'I', &AkInitSettings::uCommandQueueSize, 0},
        {"enableGameSyncPreparation", 'B', &AkInitSettings::bEnableGameSyncPreparation, 0},
        {"continuousPlaybackLookAhead", 'I', &AkInitSettings::uContinuousPlaybackLookAhead, 1},
        {"numSamplesPerFrame", 'I', &AkInitSettings::uNumSamplesPerFrame, 0},
        {"monitorPoolSize", 'I', &AkInitSettings::uMonitorPoolSize, 0},
        {"monitorQueuePoolSize", 'I', &AkInitSettings::uMonitorQueuePoolSize, 0},
        {"maxHardwareTimeoutMs", 'I', &AkInitSettings::uMaxHardwareTimeoutMs, 0},
        {"useSoundBankMgrThread", 'B', &AkInitSettings::bUseSoundBankMgrThread, 1},
        {"useLEngineThread", 'B', &AkInitSettings::bUseLEngineThread, 1},
    };
    return fields;
}

// The format letter has to suit the member's type: 'H' goes with the 16-bit numRefillsInVoice, 'I'
// with the 32-bit size.
const std::vector<SettingField<AkPlatformInitSettings>>& platformFields() {
    static const std::vector<SettingField<AkPlatformInitSettings>> fields = {
        {"lEngineDefaultPoolRatioThreshold", 'f', &AkPlatformInitSettings::fLEngineDefaultPoolRatioThreshold, 0.0},
        {"lEngineDefaultPoolSize", 'I', &AkPlatformInitSettings::uLEngineDefaultPoolSize, 0},
        {"numRefillsInVoice", 'H', &AkPlatformInitSettings::uNumRefillsInVoice, 0},
    };
    return fields;
}

PendingSettings& pendingSettings() {
    // Built on first use, so it does not depend on the order in which other statics are set up.
    static PendingSettings pending;
    return pending;
}

}  // namespace wwise
