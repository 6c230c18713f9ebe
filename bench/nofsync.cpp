// Preloaded into a program to make fsync and fdatasync return at once, so a benchmark can show how
// much of a rewrite's time is the wait for the disk. Never used outside the benchmarks.
extern "C" int fsync(int) {
    return 0;
}

extern "C" int fdatasync(int) {
    return 0;
}
