// Replaced by the support sources.
