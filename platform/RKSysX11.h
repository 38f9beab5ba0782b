#pragma once
// The layer's one way to the X server, for what SDL does not report (the
// keyboard's repeat rate among them): a connection of its own to the server
// the SDL backend shows its windows on. Null under the headless backend,
// under SDL on another video driver, or when the server cannot be reached.
struct _XDisplay;

_XDisplay* RKSysX11Display();
