// A stand-in game for the launch tests. What it does depends on the name it
// was started under (the tests copy it under several names):
//   endless*  runs until it is ended
//   quick*    ends by itself after 1.5 s
//   parent*   starts "endless-child" from its folder, then runs until ended
//   lingering* runs until SIGTERM; then its main thread ends at once while
//             another thread keeps the process for 1 s more (as a game
//             with threads of its own does while it shuts down)
// Each writes "<its name>.started" into its working folder with the folder
// and its process id.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
volatile std::sig_atomic_t termAsked = 0;
void OnTerm(int)
{
    termAsked = 1;
}
} // namespace

int main(int, char** argv)
{
    std::string name = argv[0];
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    char cwd[PATH_MAX] = {0};
    if (!getcwd(cwd, sizeof cwd))
        return 2;
    if (FILE* f = std::fopen((name + ".started").c_str(), "w")) {
        std::fprintf(f, "%s\n%ld\n", cwd, long(getpid()));
        std::fclose(f);
    }
    if (name.rfind("quick", 0) == 0) {
        usleep(1500 * 1000);
        return 0;
    }
    if (name.rfind("parent", 0) == 0) {
        const std::string child = std::string(cwd) + "/endless-child";
        char* args[] = {const_cast<char*>(child.c_str()), nullptr};
        pid_t pid = 0;
        posix_spawn(&pid, child.c_str(), nullptr, nullptr, args, environ);
    }
    if (name.rfind("lingering", 0) == 0) {
        std::signal(SIGTERM, OnTerm);
        while (!termAsked)
            pause();
        std::thread([] {
            usleep(1000 * 1000);
            _exit(0);
        }).detach();
        pthread_exit(nullptr);
    }
    for (;;)
        pause();
}
