#pragma once
// A 320 x 240 publication of one chapter for runs that trace times: its
// first page, white, sets the variable t0 to the time it starts, and a
// script text traces a word with the time since then.
#include <string>

#include "testsupport/RKTestPlayerRun.h"

// Everything up to the page's objects, which follow.
inline std::string PLXTestTimedPageHead(const std::string& pageEvents = "")
{
    return "container plain version 0x05000110\ntranslations\n  text 161 \"T\"\n"
           "publication\n  properties\n    title \"T\"\n    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
           "    variables\n      var \"t0\" 0\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"T\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "        events\n          event 3/0/1 name \"clock\"\n"
           "            scriptaction 3/48/1 text \"" +
           RKTestDescriptionText("t0 = new Date().getTime();") + "\"\n            trigger 3/22/1\n" + pageEvents;
}

// A script action's text (as quoted in a description) tracing "WORD MS".
inline std::string PLXTestTraceSince(const std::string& word)
{
    return RKTestDescriptionText("Debug.trace('" + word + " ' + (new Date().getTime() - t0) + '\\n');");
}
