#pragma once
// An Xvfb server of a test's own, so that xdotool's window search sees only that test's game.
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/GameRoot.h"

namespace apptest {

// An Xvfb server on a free display, stopped when the object goes.
class PrivateXServer {
public:
    PrivateXServer() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeFds[0]);
            // The server must not outlive a crashed or killed test, nor hold the test's output
            // open: ctest waits for that output to end.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        // The server writes the number and its newline apart: closing the pipe before the
        // newline arrived kills it ("Cannot write display number").
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (c == '\n' && !number.empty()) display_ = ":" + number;
    }
    ~PrivateXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Script helpers: click_window(x, y) clicks the game window at (x, y) from the top left,
// without waiting (xdotool waits for the window to appear); clicking_loop(x, y, finished) is a
// Loop that clicks there on frame 10 and ends the game once finished() holds or 900 frames
// passed.
inline const char* const kClickHelper =
    "import subprocess\n"
    "def click_window(x, y):\n"
    "    subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$',\n"
    "                      'mousemove', '--window', '%1', str(x), str(y), 'click', '1'])\n"
    "def clicking_loop(x, y, finished):\n"
    "    frames = [0]\n"
    "    def loop(time):\n"
    "        frames[0] += 1\n"
    "        if frames[0] == 10:\n"
    "            click_window(x, y)\n"
    "        return 1 if finished() or frames[0] > 900 else 0\n"
    "    return loop\n";

// Runs the game root with an empty init.py and this main.py on the server's display.
inline RunResult runOnDisplay(const PrivateXServer& server, GameRoot& root, const std::string& main) {
    root.writeScript("init.py", "");
    root.writeScript("main.py", "import init\n" + main);
    return root.run({{"DISPLAY", server.display()}});
}

}  // namespace apptest
