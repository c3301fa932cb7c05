/*
 * Turns the kernel's ALSA card listing into names and prints them as the answer to a
 * system-information query. The text comes from /proc/asound/cards through readTextFile, the
 * parser keeps one name for each well-formed card line, and the query prints those names to
 * stdout. No state is kept between calls, so the listing is read again for each supported query.
 */
#include "platform/SoundDevices.h"

#include <cstdio>

#include "platform/NotAvailable.h"
#include "platform/TextFile.h"

namespace engine::platform {

// Each card takes two lines; the first is " N [id  ]: driver - long name".
std::vector<std::string> parseSoundCards(std::string_view cardsText)
{
    std::vector<std::string> names;
    size_t start = 0;
    // Passes over one line at a time. A last line without a newline still counts: substr then
    // takes the rest and start jumps to the end of the text, which ends the loop.
    while (start < cardsText.size()) {
        size_t end = cardsText.find('\n', start);
        std::string_view line = cardsText.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? cardsText.size() : end + 1;
        size_t first = line.find_first_not_of(' ');
        // A card line starts with its number, so this drops the indented second line and a notice
        // such as "--- no soundcards ---".
        if (first == std::string_view::npos || line[first] < '0' || line[first] > '9')
            continue;
        size_t bracket = line.find('[', first);
        // Searching from the bracket on, with spaces around the dash, keeps hyphens inside the
        // driver name out of it: " 0 [PCH ]: HDA-Intel - HDA Intel PCH" gives "HDA Intel PCH".
        size_t dash = line.find(" - ", bracket == std::string_view::npos ? first : bracket);
        if (bracket == std::string_view::npos || dash == std::string_view::npos)
            continue;
        std::string_view name = line.substr(dash + 3);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\r'))
            name.remove_suffix(1);
        // A card with a blank long name is left out, so a position in the result need not equal
        // the card number.
        if (!name.empty())
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> soundDeviceNames() { return parseSoundCards(readTextFile("/proc/asound/cards")); }

}  // namespace engine::platform

namespace engine::GlobalFunc {

bool WmiQuery(const std::string& className, const std::string& propertyName)
{
    const bool nameProperty = propertyName == "Name" || propertyName == "Caption" || propertyName == "Description" ||
                              propertyName == "ProductName";
    if (className != "Win32_SoundDevice" || !nameProperty) {
        platform::reportNotAvailable("the system-information query of " + className + "." + propertyName);
        return false;
    }
    // With no cards nothing is printed, yet the answer is still true: false means an unsupported
    // query, not an empty one.
    for (const std::string& name : platform::soundDeviceNames())
        std::printf("%s %s:%s\n", className.c_str(), propertyName.c_str(), name.c_str());
    // When stdout is a pipe or a file it is fully buffered, so without the flush a reader could
    // wait for these lines.
    std::fflush(stdout);
    return true;
}

}  // namespace engine::GlobalFunc
