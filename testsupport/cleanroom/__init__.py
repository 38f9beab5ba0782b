"""A second, independent reading of the stored formats.

Each module here writes and strictly reads one family of stored records,
written from the format descriptions alone (never from the player's readers
or from tools/plxwrite), so that the two readings can be checked against each
other. `container` is the base: the compiled container and its folder tables.
"""
