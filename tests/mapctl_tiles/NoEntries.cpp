// A library of the tile library's name that lacks every entry.
extern "C" __attribute__((visibility("default"))) int notAnEntry()
{
    return 0;
}
