"""Writer of compiled publications from a text description."""
