Debug.tracePane("Log", "first\n");
Debug.trace("plain\n");
Debug.trace2("traced");
