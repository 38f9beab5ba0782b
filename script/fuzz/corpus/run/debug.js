Debug.trace("x"); Debug.tracePane("Pane", "y"); Debug.tracePane(); Debug.clear(); Debug.clear("Pane");
Debug.trace2("z"); Debug.trace2("w\n"); Debug.trace = 5; Debug.trace;
for (var p in Debug) Debug.trace2(p);
