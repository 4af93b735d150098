/*
 * Prints one fixed line to standard output and exits with status 0.
 */
#include <cstdio>
int main() { std::puts("pretend-play"); return 0; }
