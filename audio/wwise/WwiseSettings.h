#pragma once
// The settings the scripts may give before the sound engine starts: each record holds every
// field at its "unset" value until a key sets it, and at start-up only fields that differ
// from their unset value replace the engine's defaults. One field table per record serves the
// scripts' dictionaries and the start-up alike.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "audio/wwise/AkSoundEngine.h"

namespace wwise {

template <class Record>
struct SettingField {
    const char* key;
    char format;  // the script value's parse format: 'I', 'i', 'f', 'B' or 'H'
    std::variant<std::uint32_t Record::*, std::int32_t Record::*, float Record::*, bool Record::*,
                 std::uint16_t Record::*>
        member;
    double unset;
};

template <class Record>
void setUnset(Record& record, const std::vector<SettingField<Record>>& fields) {
    for (const auto& field : fields)
        std::visit([&](auto member) { record.*member = static_cast<std::remove_reference_t<decltype(record.*member)>>(field.unset); },
                   field.member);
}

// Copies the fields of `given` that are set into `target`.
template <class Record>
void applySet(const Record& given, Record& target, const std::vector<SettingField<Record>>& fields) {
    for (const auto& field : fields) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(given.*member)>;
                if (given.*member != static_cast<Value>(field.unset)) target.*member = given.*member;
            },
            field.member);
    }
}

const std::vector<SettingField<AK::AkMemSettings>>& memoryFields();
const std::vector<SettingField<AK::AkDeviceSettings>>& deviceFields();
const std::vector<SettingField<AK::AkInitSettings>>& initFields();
const std::vector<SettingField<AK::AkPlatformInitSettings>>& platformFields();

// The pending records, each consumed by the next start-up.
struct PendingSettings {
    std::optional<AK::AkMemSettings> memory;
    std::optional<std::uint32_t> streamMemorySize;
    std::optional<AK::AkDeviceSettings> device;
    std::optional<AK::AkInitSettings> init;
    std::optional<AK::AkPlatformInitSettings> platform;
};
PendingSettings& pendingSettings();

}  // namespace wwise
