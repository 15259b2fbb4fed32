// Build tool: writes the starter database into the program folder.
#include <cstdio>

#include "lists/StarterDatabase.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    int result = WriteStarterDatabase(argv[1]);
    if (result != 0)
        fprintf(stderr, "cannot write the starter database into %s (error %d)\n", argv[1], result);
    return result == 0 ? 0 : 1;
}
