# The run in a stack of 64 KB: its tables and buffers are in static storage.
ulimit -s 64 && exec "$@"
