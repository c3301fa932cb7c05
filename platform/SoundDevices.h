#pragma once
// The sound cards ALSA knows (/proc/asound/cards), and the system-information query that
// prints them where the Windows program asked WMI for its sound devices.
#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {

// The long names of the cards in an ALSA cards listing, in card order.
std::vector<std::string> parseSoundCards(std::string_view cardsText);
// The cards of this machine; empty when ALSA has none (or no /proc/asound).
std::vector<std::string> soundDeviceNames();

}  // namespace engine::platform

namespace engine::GlobalFunc {

// "Win32_SoundDevice" prints one line "<class> <property>:<card name>" per card to stdout
// and answers true; the class's Name, Caption, Description and ProductName all read the card
// name. Any other class or property has no source here: a not-available line and false.
bool WmiQuery(const std::string& className, const std::string& propertyName);

}  // namespace engine::GlobalFunc
