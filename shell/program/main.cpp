// The program's entry point. The shell is not built yet: this reports what stands.
#include <cstdio>

int main()
{
    std::puts("ashfall: the world model is built; the window, screens and editor are not yet.");
    return 0;
}
