#pragma once
// The fourteen timing curves of a transition session, over x in 0..1, in
// double precision. Easing 1 is none; values outside 1..14 are linear.
#include <cstdint>

double RKTransitionEase(int32_t easing, double x);
// The session curves' bounce: 0 at 0, 1 at 1, three shrinking arcs between.
double RKTransitionBounce(double x);
