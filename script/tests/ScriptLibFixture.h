#pragma once
// The fixture of the standard-library tests: the shared script fixture, with
// its Eval, CallMethod and ErrorOf.
#include "script/tests/ScriptRunFixture.h"

class ScriptLibTest : public ScriptFixture {};
