// The peer of ScriptProcess_bench: runs a script file on Duktape in a
// process of its own, as rkscript does on ours. Exit status 0 when the
// script ran, 1 when it threw, 4 when the file could not be read.
#include <duktape.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 4;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return 4;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    duk_context* ctx = duk_create_heap_default();
    if (!ctx)
        return 1;
    const int failed = duk_peval_lstring(ctx, text.data(), text.size());
    duk_destroy_heap(ctx);
    return failed ? 1 : 0;
}
