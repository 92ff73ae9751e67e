// Compiles the core precompiled header once; every core layer reuses it.
