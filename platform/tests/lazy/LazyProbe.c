/* A library the lazy-loading stubs are tested on: calls with arguments in
 * every register class and on the stack, a variadic call, a large returned
 * structure and a variable. */
#include <stdarg.h>
#include <stdio.h>

int rk_probe_level = 7;

long rk_probe_sum8(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return a + 10L * b + 100L * c + 1000L * d + 10000L * e + 100000L * f + 1000000L * g + 10000000L * h;
}

double rk_probe_mix(double a, float b, int c, double d, double e, double f, double g, double h, double i, double j,
                    long k)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j + 11 * k;
}

int rk_probe_format(char* out, unsigned long size, const char* format, ...)
{
    va_list list;
    va_start(list, format);
    int n = vsnprintf(out, size, format, list);
    va_end(list);
    return n;
}

struct rk_probe_big {
    long v[6];
};

struct rk_probe_big rk_probe_make_big(long seed)
{
    struct rk_probe_big b;
    for (int i = 0; i < 6; ++i)
        b.v[i] = seed * (i + 1);
    return b;
}

int rk_probe_threaded(int x) { return x * 3 + rk_probe_level; }
