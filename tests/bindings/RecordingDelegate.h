#pragma once
// A script delegate base for tests: each callback records (name, arguments...) in calls and
// answers what answers holds for its name ('raise' raises ValueError).
namespace engine::testing {

inline constexpr const char* kRecordingDelegate =
    "calls = []\n"
    "class Recorder(object):\n"
    "    answers = {}\n"
    "    def answer(self, name, *args):\n"
    "        calls.append((name,) + args)\n"
    "        a = self.answers.get(name)\n"
    "        if a == 'raise': raise ValueError(name)\n"
    "        return a\n";

}  // namespace engine::testing
