// Takes the named lock given as its argument, says so on standard output,
// and holds it until the process is killed.
#include <chrono>
#include <cstdio>
#include <thread>

#include "fsSyncMutex.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    TSyncMutex lock;
    lock.SetIdentifier(argv[1]);
    lock.WaitInfinite = true;
    lock.Enter();
    std::printf("entered\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
