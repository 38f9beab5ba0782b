// A tiny shared library the kernel tests load at run time.
extern "C" __attribute__((visibility("default"))) int RKTestPluginAnswer()
{
    return 42;
}
