// The process entry.

#include "app/ApplicationEntry.h"

int main(int argc, char** argv) { return ApplicationEntry::main(argc, argv); }
