#pragma once
// The engine version shown to scripts, in crash reports and in dump-file names.
namespace engine::platform {
inline constexpr const char kEngineVersion[] = "3.10.276";
}
