// The process entry.

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string home;
    if (const char* env = std::getenv("STELVANE_HOME"); env && *env) {
        home = env;
    } else if (const char* user = std::getenv("HOME")) {
        home = std::string(user) + "/.local/share/stelvane";
    }
    std::printf("Stelvane home: %s\n", home.c_str());
    return 0;
}
